#!/usr/bin/env bash
# Renders the sign-in screen (both modes, with and without the red error line, at the
# start-up window size and at the smallest one) and the loading view to PNG files in
# <build>/pictures/, under Xvfb so that blur, shadows and gradients draw.
# Usage: tools/render-signin.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}

cmake --build "$build" --target zarimok-render-signin
mkdir -p "$build/pictures"
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/tests/app/zarimok-render-signin" "$build/pictures"
