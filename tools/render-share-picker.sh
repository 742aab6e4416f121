#!/usr/bin/env bash
# Renders the share picker (with screens, windows and the sound switch; a chosen window;
# keyboard focus; no windows) to PNG files in <build>/pictures/, under Xvfb.
# Usage: tools/render-share-picker.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}

cmake --build "$build" --target zarimok-render-share-picker
mkdir -p "$build/pictures"
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
    "$build/tests/voice-share-capture/zarimok-render-share-picker" "$build/pictures"
