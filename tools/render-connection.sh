#!/usr/bin/env bash
# Renders the workspace screen with the gateway connection lost and after it is back (the
# connection bar, faded presence) to PNG files in <build>/pictures/, by running the screen's
# test under Xvfb so that shadows and effects draw.
# Usage: tools/render-connection.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}

cmake --build "$build" --target tst_connection_bar zarimok-server
mkdir -p "$build/pictures"
ZARIMOK_SERVER_BIN="$build/server/zarimok-server" QT_QPA_PLATFORM=xcb \
ZARIMOK_PICTURES_DIR="$build/pictures" \
    xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/tests/workspace-views/tst_connection_bar"
