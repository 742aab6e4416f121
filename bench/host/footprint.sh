#!/usr/bin/env bash
# Footprint of the client at its sign-in screen beside a bare Qt Quick window of the same
# size, in one run, rounds alternating, under Xvfb with Mesa's software renderer (what a
# machine without a GPU, a VM or a remote desktop has). Prints for each: exec to first
# frame, resident and anonymous memory 5 s after it, CPU time over the next 10 s; then the
# medians and their ratios. The bare window with one small bar moving shows what any
# animation at all costs, drawn by Qt's default scene graph (OpenGL on the CPU here) and
# by its software scene graph, which the program picks on a machine like this one (no
# graphics processor, a display without direct rendering). Gates nothing.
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
# shellcheck source=footprint-lib.sh
source "$root/bench/host/footprint-lib.sh"

bare_runs=$(mktemp)
moving_runs=$(mktemp)
moving_software_runs=$(mktemp)
program_runs=$(mktemp)
trap 'rm -rf "$home" "$bare_runs" "$moving_runs" "$moving_software_runs" "$program_runs"' EXIT
for round in $(seq "$rounds"); do
    bare=$(measure "$build/bench/host/zarimok-bare-window")
    moving=$(measure "$build/bench/host/zarimok-bare-window" moving)
    moving_software=$(QT_QUICK_BACKEND=software measure "$build/bench/host/zarimok-bare-window" moving)
    program=$(measure "$build/bench/host/zarimok-program-bench")
    echo "$bare" >>"$bare_runs"
    echo "$moving" >>"$moving_runs"
    echo "$moving_software" >>"$moving_software_runs"
    echo "$program" >>"$program_runs"
    echo "round $round: bare window $bare | one bar moving $moving |" \
        "one bar moving, software scene graph $moving_software | zarimok $program" \
        "(first frame ms, RSS KiB, anon KiB, CPU ms over 10 s)"
done

print_medians "$rounds" "$bare_runs" "$program_runs"
cpu=$(column 4 "$program_runs")
moving_cpu=$(column 4 "$moving_runs")
moving_software_cpu=$(column 4 "$moving_software_runs")
awk -v c="$cpu" -v m="$moving_cpu" -v s="$moving_software_cpu" 'BEGIN {
    printf "zarimok CPU at the sign-in screen: %.1f %% of one core\n", c / 100
    printf "one moving bar in a bare window: %.1f %% (default scene graph), %.1f %% (software scene graph, ratio %s)\n",
        m / 100, s / 100, (s > 0 ? sprintf("%.2f", c / s) : "-") }'
