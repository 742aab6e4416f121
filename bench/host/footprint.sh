#!/usr/bin/env bash
# Footprint of the client at its sign-in screen beside a bare Qt Quick window of the same
# size, in one run, rounds alternating, under Xvfb with Mesa's software renderer (what a
# machine without a GPU, a VM or a remote desktop has). Prints for each: exec to first
# frame, resident and anonymous memory 5 s after it, CPU time over the next 10 s; then the
# medians and their ratios. Gates nothing.
#
#   bash bench/host/footprint.sh [build dir] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}
rounds=${2:-5}

if [ -z "${DISPLAY:-}" ]; then
    cmake --build "$build" --parallel 2 --target zarimok-program-bench zarimok-bare-window >/dev/null
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$build" "$rounds"
fi
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
# A private home and no session bus: no stored session, so the program stays on its
# sign-in screen, and nothing of the user's is touched.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zarimok-bench-bus
ticks=$(getconf CLK_TCK)

# One run of a program: prints "<first frame ms> <resident KiB> <anonymous KiB> <cpu ms>".
measure() {
    local binary=$1 out start frame pid deadline
    out=$(mktemp)
    start=$(date +%s%N)
    "$binary" >"$out" 2>/dev/null &
    pid=$!
    deadline=$(( $(date +%s) + 60 ))
    until frame=$(awk '/^first-frame-epoch-ns/ { print $2 }' "$out") && [ -n "$frame" ]; do
        if [ "$(date +%s)" -gt "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "no first frame from $binary" >&2
            kill "$pid" 2>/dev/null || true
            return 1
        fi
        sleep 0.01
    done
    sleep 5
    local rss anon cpu_before cpu_after
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
    anon=$(awk '/^RssAnon/ { print $2 }' "/proc/$pid/status")
    cpu_before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep 10
    cpu_after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$out"
    awk -v a="$start" -v b="$frame" -v r="$rss" -v n="$anon" -v c0="$cpu_before" \
        -v c1="$cpu_after" -v t="$ticks" \
        'BEGIN { printf "%.1f %d %d %d\n", (b - a) / 1e6, r, n, (c1 - c0) * 1000 / t }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$1" '{ print $c }' "$2" | median; }

bare_runs=$(mktemp)
program_runs=$(mktemp)
trap 'rm -rf "$home" "$bare_runs" "$program_runs"' EXIT
for round in $(seq "$rounds"); do
    bare=$(measure "$build/bench/host/zarimok-bare-window")
    program=$(measure "$build/bench/host/zarimok-program-bench")
    echo "$bare" >>"$bare_runs"
    echo "$program" >>"$program_runs"
    echo "round $round: bare window $bare | zarimok $program (first frame ms, RSS KiB, anon KiB, CPU ms over 10 s)"
done

printf '\n%-38s %12s %12s %7s\n' "median of $rounds rounds" "bare window" "zarimok" "ratio"
row() {
    local name=$1 col=$2 unit=$3 b p
    b=$(column "$col" "$bare_runs")
    p=$(column "$col" "$program_runs")
    awk -v n="$name" -v b="$b" -v p="$p" -v u="$unit" 'BEGIN {
        printf "%-38s %9.1f %-2s %9.1f %-2s %7s\n", n, b, u, p, u, (b > 0 ? sprintf("%.2f", p / b) : "-") }'
}
row "exec to first frame" 1 ms
row "resident memory 5 s after" 2 KiB
row "anonymous memory 5 s after" 3 KiB
row "CPU over the next 10 s" 4 ms
cpu=$(column 4 "$program_runs")
awk -v c="$cpu" 'BEGIN { printf "zarimok CPU at the sign-in screen: %.1f %% of one core\n", c / 100 }'
