#!/usr/bin/env bash
# Renders the sign-in screen (both modes, with and without the red error line, at the
# start-up window size and at the smallest one) and the loading view (waiting, and each
# reason it retries) to PNG files in <build>/pictures/, under Xvfb so that blur, shadows and
# gradients draw. With "software" as the second argument it draws with Qt Quick's software
# scene graph instead, into <build>/pictures/software/, as the program does on a machine
# without a GPU.
# Usage: tools/render-signin.sh [build folder] [opengl|software]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}
sceneGraph=${2:-opengl}

folder=$build/pictures
case $sceneGraph in
    opengl) ;;
    software)
        export QT_QUICK_BACKEND=software
        folder=$build/pictures/software
        ;;
    *)
        echo "render-signin: unknown scene graph '$sceneGraph' (opengl or software)" >&2
        exit 2
        ;;
esac

cmake --build "$build" --target zarimok-render-signin
mkdir -p "$folder"
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/tests/app/zarimok-render-signin" "$folder"
