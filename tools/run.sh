#!/usr/bin/env bash
# Builds everything, starts a local zarimok-server and then the client.
# The server keeps its data in the user's data folder and stops with the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARIMOK_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh"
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
