#!/usr/bin/env bash
# Footprint of the client signed in, on a workspace with a seeded community and nothing
# moving, beside a bare Qt Quick window of the same size: the same figures and rounds as
# footprint.sh. Runs in a private network namespace, where the service origin the program is
# built with (127.0.0.1:8787) is free for a zarimok-server of its own, with a private keyring
# session holding the session token, under Xvfb with Mesa's software renderer. Gates nothing.
#
#   bash bench/host/footprint-workspace.sh [build dir] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}
build=$(cd "$build" && pwd)
rounds=${2:-5}
service=http://127.0.0.1:8787

case "${FOOTPRINT_STAGE:-}" in
"")
    cmake --build "$build" --parallel 2 --target zarimok-program-bench zarimok-bare-window \
        zarimok-store-token zarimok-server >/dev/null
    FOOTPRINT_STAGE=network exec unshare -n bash "$0" "$build" "$rounds"
    ;;
network)
    ip link set lo up
    data=$(mktemp -d)
    "$build/server/zarimok-server" --data "$data" >"$data/server.log" 2>&1 &
    server=$!
    trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$data"' EXIT
    for _ in $(seq 100); do
        curl -s -o /dev/null "$service/users/me" && break
        sleep 0.1
    done
    call() {
        local method=$1 path=$2 body=$3
        curl -sf -X "$method" "$service$path" -H "Content-Type: application/json" \
            ${token:+-H "Authorization: Bearer $token"} -d "$body"
    }
    token=""
    token=$(call POST /auth/register \
        '{"username":"olcum","email":"olcum@example.com","password":"olcum-parolasi"}' |
        jq -r .token)
    # A community with a few text and voice rooms and a screenful of messages.
    community=$(call POST /channels '{"name":"Ölçüm"}' | jq -r .id)
    room=""
    for name in genel duyurular oyun müzik; do
        id=$(call POST "/channels/$community/sub-channels" "{\"name\":\"$name\",\"kind\":\"TEXT\"}" |
            jq -r .id)
        room=${room:-$id}
    done
    for name in Sohbet Oyun; do
        call POST "/channels/$community/sub-channels" "{\"name\":\"$name\",\"kind\":\"VOICE\"}" >/dev/null
    done
    for i in $(seq 30); do
        call POST "/channels/$room/messages" "{\"content\":\"Ölçüm mesajı $i\"}" >/dev/null || true
    done
    FOOTPRINT_STAGE=display FOOTPRINT_TOKEN=$token "$root/tests/support/with-keyring.sh" \
        xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$build" "$rounds"
    ;;
display)
    export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
    printf '%s\n' "$FOOTPRINT_TOKEN" | "$build/bench/host/zarimok-store-token"
    unset FOOTPRINT_TOKEN
    # shellcheck source=footprint-lib.sh
    source "$root/bench/host/footprint-lib.sh"
    bare_runs=$(mktemp)
    program_runs=$(mktemp)
    FOOTPRINT_LOG=$(mktemp)
    export FOOTPRINT_LOG
    trap 'rm -f "$bare_runs" "$program_runs" "$FOOTPRINT_LOG"' EXIT
    for round in $(seq "$rounds"); do
        bare=$(measure "$build/bench/host/zarimok-bare-window")
        program=$(measure "$build/bench/host/zarimok-program-bench")
        echo "$bare" >>"$bare_runs"
        echo "$program" >>"$program_runs"
        echo "round $round: bare window $bare | zarimok $program" \
            "(first frame ms, RSS KiB, anon KiB, CPU ms over 10 s)"
    done
    # Figures of the sign-in screen would pass for the workspace's: say so when the stored
    # session did not take.
    if ! grep -q "is valid" "$FOOTPRINT_LOG"; then
        echo "the program did not start signed in:" >&2
        grep -m 3 "zarimok.app" "$FOOTPRINT_LOG" >&2 || true
        exit 1
    fi
    print_medians "$rounds" "$bare_runs" "$program_runs"
    awk -v c="$(column 4 "$program_runs")" \
        'BEGIN { printf "zarimok CPU on a still workspace: %.1f %% of one core\n", c / 100 }'
    ;;
esac
