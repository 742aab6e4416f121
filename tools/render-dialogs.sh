#!/usr/bin/env bash
# Renders the member list (every role, open popovers), the community dialogs and both tabs
# of the settings dialog, at the start-up window size and at a small one, to PNG files in
# <build>/pictures/, under Xvfb and next to a private sound server so the device lists fill.
# Usage: tools/render-dialogs.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}

cmake --build "$build" --target zarimok-render-dialogs
mkdir -p "$build/pictures"
QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    bash "$root/tests/support/with-pulseaudio.sh" \
    "$build/tests/members-dialogs/zarimok-render-dialogs" "$build/pictures"
