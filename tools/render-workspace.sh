#!/usr/bin/env bash
# Renders the workspace screen (welcome view, text room, direct conversation, a message with a
# very long author name, voice room hint, voice bar) at the start-up window size and at a
# small one, against a seeded local server, to PNG files
# in <build>/pictures/, under Xvfb so that shadows and effects draw.
# Usage: tools/render-workspace.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}

cmake --build "$build" --target zarimok-render-workspace zarimok-server
mkdir -p "$build/pictures"
ZARIMOK_SERVER_BIN="$build/server/zarimok-server" QT_QPA_PLATFORM=xcb \
PULSE_SERVER=unix:/nonexistent/zarimok-no-sound \
    xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/tests/workspace-views/zarimok-render-workspace" "$build/pictures"
