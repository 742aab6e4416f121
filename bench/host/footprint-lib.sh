# Shared by footprint.sh and footprint-workspace.sh: one measured run of a program, and
# medians. Source it; it needs a display and the environment the caller set up.
ticks=$(getconf CLK_TCK)

# One run of a program: prints "<first frame ms> <resident KiB> <anonymous KiB> <cpu ms>".
measure() {
    local binary=$1 out start frame pid deadline
    shift
    out=$(mktemp)
    start=$(date +%s%N)
    "$binary" "$@" >"$out" 2>>"${FOOTPRINT_LOG:-/dev/null}" &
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

# The medians of the bare window's runs and the program's, side by side with their ratios.
print_medians() {
    local rounds=$1 bare=$2 program=$3
    printf '\n%-38s %12s %12s %7s\n' "median of $rounds rounds" "bare window" "zarimok" "ratio"
    row() {
        local name=$1 col=$2 unit=$3 b p
        b=$(column "$col" "$bare")
        p=$(column "$col" "$program")
        awk -v n="$name" -v b="$b" -v p="$p" -v u="$unit" 'BEGIN {
            printf "%-38s %9.1f %-2s %9.1f %-2s %7s\n", n, b, u, p, u, (b > 0 ? sprintf("%.2f", p / b) : "-") }'
    }
    row "exec to first frame" 1 ms
    row "resident memory 5 s after" 2 KiB
    row "anonymous memory 5 s after" 3 KiB
    row "CPU over the next 10 s" 4 ms
}
