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
node "$root/tests/media-server/server/main.js" --port 7880 --stop-with-parent &

# The client starts only once the server listens: its first request would fail otherwise.
ready=$(mktemp -u "${TMPDIR:-/tmp}/zarimok-run.XXXXXX")
mkfifo "$ready"
"$build/server/zarimok-server" "$@" >"$ready" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$ready"' EXIT
exec 3<"$ready"
listening=""
while IFS= read -r line <&3; do
  echo "$line"
  case $line in
    "zarimok-server listening on "*) listening=yes; break ;;
  esac
done
if [ -z "$listening" ]; then
  echo "run.sh: zarimok-server stopped before it listened" >&2
  exit 1
fi
# Keep echoing what the server prints after its listening line.
cat <&3 &
"$build/zarimok"
