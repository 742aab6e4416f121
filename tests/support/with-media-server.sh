#!/usr/bin/env bash
# Runs a command inside a private network namespace with the test media server and, when
# ZARIMOK_SERVER_BIN names it, zarimok-server started there, both on 127.0.0.1.
#
# Why a namespace: the LiveKit SDK gathers no ICE candidates on loopback interfaces, and on
# the host it would use the machine's real address. Inside the namespace a veth end carries
# 127.0.0.2/32, which the SDK treats as an ordinary interface, so every packet stays on
# loopback addresses that exist only in this namespace. Creating it needs root (CI is root).
#
# The command always runs. It learns the outcome from the environment:
#   ZARIMOK_MEDIA_URL       ws://127.0.0.1:<port> of the media server (set only when it runs)
#   ZARIMOK_MEDIA_KEY       the API key and secret the media server checks grants with;
#   ZARIMOK_MEDIA_SECRET    also exported as LIVEKIT_URL, LIVEKIT_API_KEY and
#                           LIVEKIT_API_SECRET, so any zarimok-server the command starts
#                           (tests/support ServerProcess) issues grants that match
#   ZARIMOK_MEDIA_CONTROL   http://127.0.0.1:<port>/faults/ : PUT <name>?value=<v> sets a fault,
#                           DELETE <name> clears it, with "Authorization: Bearer <secret>"
#   ZARIMOK_SERVER_ORIGIN   http://127.0.0.1:<port> of the zarimok-server started here
#                           (only when ZARIMOK_SERVER_BIN is set)
#   ZARIMOK_MEDIA_SKIP      why there is no namespace or no media server (set only then);
#                           the command must then report itself skipped, never passed: exit
#                           77 with the test's SKIP_RETURN_CODE 77 (tests/media-server), or
#                           QSKIP with SKIP_REGULAR_EXPRESSION "SKIP" for a Qt Test
# Options for the media server (e.g. "--fault no-answer --verbose") go in ZARIMOK_MEDIA_ARGS.
# Usage: with-media-server.sh <program> [args...]
set -u
here=$(cd "$(dirname "$0")" && pwd)

skip() {
    export ZARIMOK_MEDIA_SKIP=$1
    echo "with-media-server: $ZARIMOK_MEDIA_SKIP" >&2
    "${cmd[@]}"
    exit $?
}
cmd=("$@")

if [ -z "${ZARIMOK_MEDIA_NETNS:-}" ]; then
    command -v unshare >/dev/null || skip "unshare is not installed (util-linux)"
    command -v ip >/dev/null || skip "ip is not installed (iproute2)"
    if ! err=$(unshare -n true 2>&1); then
        skip "cannot create a network namespace (needs root, as in CI): $err"
    fi
    ZARIMOK_MEDIA_NETNS=1 exec unshare -n "$BASH" "$0" "$@"
fi

# Inside the namespace from here on.
if ! err=$( { ip link set lo up &&
    ip link add zmk-media0 type veth peer name zmk-media1 &&
    ip addr add 127.0.0.2/32 dev zmk-media0 &&
    ip link set zmk-media0 up && ip link set zmk-media1 up; } 2>&1); then
    skip "cannot set up the namespace's interfaces: $err"
fi

command -v node >/dev/null || skip "node is not installed"
work=$(mktemp -d "${TMPDIR:-/tmp}/zarimok-media.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# wait_for_line <file> <pattern> <pid>: prints the first matching line, within 60 s (a busy
# machine starts node slowly).
wait_for_line() {
    for _ in $(seq 600); do
        line=$(grep -m1 -E "$2" "$1" 2>/dev/null) && { echo "$line"; return 0; }
        kill -0 "$3" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

key=${ZARIMOK_MEDIA_KEY:-zarimok-test}
secret=${ZARIMOK_MEDIA_SECRET:-$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')}
# shellcheck disable=SC2086 # ZARIMOK_MEDIA_ARGS is a list of options
LIVEKIT_API_KEY=$key LIVEKIT_API_SECRET=$secret node "$here/../media-server/server/main.js" --port 0 ${ZARIMOK_MEDIA_ARGS:-} \
    >"$work/media.out" 2> >(tee "$work/media.err" >&2) &
pids+=($!)
line=$(wait_for_line "$work/media.out" '^media-server listening on ' "${pids[0]}") ||
    skip "the media server did not start: $(head -c 400 "$work/media.err")"
media_url=${line#media-server listening on }
export ZARIMOK_MEDIA_URL=$media_url ZARIMOK_MEDIA_KEY=$key ZARIMOK_MEDIA_SECRET=$secret
export ZARIMOK_MEDIA_CONTROL="http${media_url#ws}/faults/"
export LIVEKIT_URL=$media_url LIVEKIT_API_KEY=$key LIVEKIT_API_SECRET=$secret

if [ -n "${ZARIMOK_SERVER_BIN:-}" ]; then
    mkdir -p "$work/server-data"
    "$ZARIMOK_SERVER_BIN" --port 0 --bind 127.0.0.1 --data "$work/server-data" >"$work/server.out" 2>&1 &
    pids+=($!)
    line=$(wait_for_line "$work/server.out" '^zarimok-server listening on ' "${pids[1]}") ||
        skip "zarimok-server did not start: $(head -c 400 "$work/server.out")"
    export ZARIMOK_SERVER_ORIGIN=${line#zarimok-server listening on }
fi

"${cmd[@]}"
exit $?
