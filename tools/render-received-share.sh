#!/usr/bin/env bash
# Renders the voice stage and the share viewer showing a screen shared by a real SDK client
# through the test media server, to PNG files in <build>/pictures/, and under the software
# scene graph to <build>/pictures/software/. Needs what the media tests need (root for the
# private network namespace).
# Usage: tools/render-received-share.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}

cmake --build "$build" --target zarimok-render-received-share zarimok-server
mkdir -p "$build/pictures/software"
for backend in "" software; do
    QT_QUICK_BACKEND=$backend QT_QPA_PLATFORM=xcb ZARIMOK_SERVER_BIN="$build/server/zarimok-server" \
        bash "$root/tests/voice-livekit/with-media-and-sound.sh" \
        xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
        "$build/tests/voice-livekit/zarimok-render-received-share" "$build/pictures${backend:+/$backend}"
done
