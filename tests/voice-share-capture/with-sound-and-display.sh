#!/usr/bin/env bash
# Runs a command next to a private PulseAudio daemon with a null sink
# (tests/support/with-pulseaudio.sh) on a private Xvfb display (with-display.sh).
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../support/with-pulseaudio.sh" "$here/with-display.sh" "$@"
