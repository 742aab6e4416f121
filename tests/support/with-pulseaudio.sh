#!/usr/bin/env bash
# Runs a command next to a private PulseAudio daemon that has a null sink
# ("zarimok_null", the default output; record it through "zarimok_null.monitor")
# and a source remapped from that monitor ("zarimok_mic", the default input),
# so audio tests play and capture for real on a machine without sound hardware.
#
# The command always runs. It learns the outcome from the environment:
#   ZARIMOK_PULSE_SINK    the null sink's name, set only when the daemon runs
#   ZARIMOK_PULSE_SKIP    why there is no daemon, set only when it could not start
# Usage: with-pulseaudio.sh <program> [args...]
set -u

runtime=$(mktemp -d "${TMPDIR:-/tmp}/zarimok-pulse.XXXXXX")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export PULSE_RUNTIME_PATH=$runtime/pulse
export PULSE_STATE_PATH=$runtime/state
export PULSE_CONFIG_PATH=$runtime/config
export HOME=${HOME:-$runtime}
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE

sink=zarimok_null
daemon_pid=""

cleanup() {
    if [ -n "$daemon_pid" ]; then
        kill "$daemon_pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$daemon_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$daemon_pid" 2>/dev/null
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

start_daemon() {
    command -v pulseaudio >/dev/null || { echo "pulseaudio is not installed"; return 1; }
    command -v pactl >/dev/null || { echo "pactl is not installed"; return 1; }
    # -n: no default configuration (no hardware modules); everything is loaded here.
    if ! pulseaudio -D --exit-idle-time=-1 --system=false -n --daemonize=yes \
        --use-pid-file=yes --log-target=file:"$runtime/pulse.log" \
        --load="module-native-protocol-unix" \
        --load="module-null-sink sink_name=$sink rate=48000 channels=2 sink_properties=device.description=Zarimok-Null" \
        --load="module-remap-source source_name=zarimok_mic master=$sink.monitor channels=1 source_properties=device.description=Zarimok-Mic" \
        --load="module-always-sink" 2>"$runtime/start.err"; then
        echo "pulseaudio did not start: $(tr '\n' ' ' <"$runtime/start.err" | cut -c1-300)"
        return 1
    fi
    for _ in $(seq 100); do
        if pactl info >/dev/null 2>&1; then
            pactl set-default-sink "$sink" >/dev/null 2>&1
            pactl set-default-source zarimok_mic >/dev/null 2>&1
            return 0
        fi
        sleep 0.1
    done
    echo "pulseaudio started but does not answer"
    return 1
}

reason=$(start_daemon)
started=$?
# start_daemon runs in a subshell: take the daemon's pid from its pid file.
[ -f "$PULSE_RUNTIME_PATH/pid" ] && daemon_pid=$(cat "$PULSE_RUNTIME_PATH/pid")
if [ $started -eq 0 ]; then
    export ZARIMOK_PULSE_SINK=$sink
else
    export ZARIMOK_PULSE_SKIP=${reason:-"pulseaudio could not start"}
    echo "with-pulseaudio: $ZARIMOK_PULSE_SKIP" >&2
fi

"$@"
status=$?
exit $status
