#!/usr/bin/env bash
# Builds everything, starts a local zarimok-server and then the client.
# The server keeps its data in the user's data folder and stops with the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARIMOK_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh"
"$build/server/zarimok-server" "$@" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
"$build/zarimok"
