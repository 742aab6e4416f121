# Helpers of the install and package checks, sourced by them.
#   fail MESSAGE                          print and exit 1
#   run_hidden DIR... -- COMMAND...       run COMMAND with each DIR hidden behind an empty
#                                         folder (a private mount namespace), so an installed
#                                         tree that still reaches into them fails (it starts in
#                                         /, so no working folder leads back); it replaces
#                                         the calling shell, so call it in ( ) or with &
#   expect_listening SERVER DATA HIDE...  start SERVER on a free loopback port with HIDE hidden,
#                                         wait for its listening line, ask it one request, stop
#                                         it by SIGTERM
#   expect_first_frame CLIENT HIDE...     start CLIENT under Xvfb with HIDE hidden and wait for
#                                         its first frame (first-frame.sh)

checks_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

run_hidden() {
    local dirs=()
    while [ "$1" != -- ]; do dirs+=("$1"); shift; done
    shift
    local mounts=""
    for d in "${dirs[@]}"; do mounts+="mount -t tmpfs -o size=1m zarimok-hidden '$d' && "; done
    local as=()
    [ "$(id -u)" -eq 0 ] || as=(--map-root-user)
    # shellcheck disable=SC2016
    exec unshare "${as[@]}" --mount --propagation private \
        bash -c "$mounts"'cd / && exec "$@"' hidden "$@"
}

# One deadline for every wait: long enough for a loaded machine, short enough for CI.
deadline_seconds=${ZARIMOK_CHECK_DEADLINE:-120}

expect_listening() {
    local server=$1 data=$2 hidden=("${@:3}")
    local out
    out=$(mktemp -u)
    mkfifo "$out"
    run_hidden "${hidden[@]}" -- "$server" --port 0 --data "$data" >"$out" 2>"$data.log" &
    local pid=$!
    local line=""
    exec 7<"$out"
    read -r -t "$deadline_seconds" line <&7 || true
    rm -f "$out"
    [[ $line =~ ^zarimok-server\ listening\ on\ http://127\.0\.0\.1:([0-9]+)$ ]] ||
        { kill "$pid" 2>/dev/null; cat "$data.log" >&2; fail "$server printed '$line', not its listening line"; }
    local port=${BASH_REMATCH[1]}
    # It answers HTTP on that port (a path without a route: 404 is an answer).
    local status
    exec 8<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /no-such-path HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&8
    read -r -t "$deadline_seconds" status <&8 || true
    exec 8<&-
    [[ $status == HTTP/1.?\ * ]] || { kill "$pid"; fail "$server answered '$status' on port $port"; }
    kill -TERM "$pid"
    local code=0
    wait "$pid" || code=$?
    exec 7<&-
    [ "$code" -eq 0 ] || { cat "$data.log" >&2; fail "$server ended with status $code after SIGTERM"; }
    [ -f "$data/zarimok.sqlite" ] || fail "$server wrote no database into $data"
    echo "ok: $server listened on port $port and stopped cleanly"
}

# Starts the client under its own Xvfb with the given folders hidden and waits for its
# first frame (tests/first-frame.sh says what counts).
expect_first_frame() {
    local client=$1
    local log
    log=$(mktemp)
    (cd / && xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash "$checks_dir/first-frame.sh" "$log" "$@") ||
        { cat "$log" >&2; rm -f "$log"; fail "$client showed no first frame"; }
    rm -f "$log"
}
