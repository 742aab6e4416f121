#!/usr/bin/env bash
# Builds everything, starts a local zarimok-server and then the client.
# The server keeps its data in the user's data folder and stops with the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARIMOK_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh"

# Voice rooms on this machine: the test media server on ws://127.0.0.1:7880, checking grants
# with the key and a fresh secret that zarimok-server (it reads LIVEKIT_*) signs them with.
# It stops by itself when this script ends.
export LIVEKIT_URL=ws://127.0.0.1:7880 LIVEKIT_API_KEY=zarimok-local
LIVEKIT_API_SECRET=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
export LIVEKIT_API_SECRET
node "$root/tests/support/media-server/main.js" --port 7880 --stop-with-parent &

"$build/server/zarimok-server" "$@" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
"$build/zarimok"
