#!/usr/bin/env bash
# Start-up benchmark of the desktop client under Xvfb. Prints, per run, the
# time from exec to the first frame and the peak resident memory, then the
# medians. Gates nothing.
#
#   bash bench/host/startup.sh [build dir] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${ZARIMOK_BUILD_DIR:-$root/build}}
runs=${2:-5}
bench=$build/bench/host/zarimok-startup-bench
program=$build/zarimok

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$build" "$runs"
fi
export QT_QPA_PLATFORM=xcb
[ -x "$bench" ] || { echo "missing $bench: build the target zarimok-startup-bench" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

first_frames=()
peaks=()
for i in $(seq "$runs"); do
    out=$(mktemp)
    start=$(date +%s%N)
    /usr/bin/time -f "peak-rss-kb %M" -o "$out.time" "$bench" >"$out" 2>/dev/null
    frame=$(awk '/^first-frame-epoch-ns/ { print $2 }' "$out")
    ms=$(awk -v a="$start" -v b="$frame" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
    peak=$(awk '/^peak-rss-kb/ { print $2 }' "$out.time")
    echo "run $i: exec to first frame ${ms} ms, peak resident ${peak} KiB"
    first_frames+=("$ms")
    peaks+=("$peak")
    rm -f "$out" "$out.time"
done
echo "median exec to first frame: $(printf '%s\n' "${first_frames[@]}" | median) ms"
echo "median peak resident (to first frame): $(printf '%s\n' "${peaks[@]}" | median) KiB"

# The shipped program after it has settled: its peak resident memory 3 s in.
if [ -x "$program" ]; then
    "$program" >/dev/null 2>&1 &
    pid=$!
    sleep 3
    if [ -r "/proc/$pid/status" ]; then
        echo "zarimok peak resident after 3 s: $(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status") KiB"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
fi
