#!/usr/bin/env bash
# Renders the voice stage (1, 3, 4, 10, 13 and 17 participants, 10 at 900 × 600, a share
# with its level panel, both menus and the share viewer) to PNG files in <build>/pictures/,
# under Xvfb so that glows, shadows and gradients draw; and once more under the software scene graph (the renderer of
# machines without a GPU) to <build>/pictures/software/.
# Usage: tools/render-stage.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}

cmake --build "$build" --target zarimok-render-stage zarimok-server
mkdir -p "$build/pictures/software"
for backend in "" software; do
    QT_QUICK_BACKEND=$backend QT_QPA_PLATFORM=xcb PULSE_SERVER=unix:/nonexistent/zarimok-no-sound \
    ZARIMOK_SERVER_BIN="$build/server/zarimok-server" \
        xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
        "$build/tests/voice-stage/zarimok-render-stage" "$build/pictures${backend:+/$backend}"
done
