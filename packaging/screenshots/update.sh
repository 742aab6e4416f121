#!/usr/bin/env bash
# Remakes the AppStream screenshots with tools/render.sh (under Xvfb, against
# a seeded local server) and copies them here under the names the metadata gives them. They
# are published beside the project's site at the addresses in com.zarimok.app.metainfo.xml.in.
# Usage: packaging/screenshots/update.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}

bash "$root/tools/render.sh" signin "$build"
bash "$root/tools/render.sh" workspace "$build"
bash "$root/tools/render.sh" stage "$build"
cp "$build/pictures/workspace-text-room.png" "$here/text-room.png"
cp "$build/pictures/stage-4.png" "$here/voice-room.png"
cp "$build/pictures/signin-login.png" "$here/sign-in.png"
