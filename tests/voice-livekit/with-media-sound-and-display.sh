#!/usr/bin/env bash
# Runs a command inside the media server's network namespace next to a private PulseAudio
# daemon, on a private Xvfb display of its own (for key presses through XTEST).
# Usage: with-media-sound-and-display.sh <program> [args...]
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/with-media-and-sound.sh" env QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
