#!/usr/bin/env bash
# Runs a command on a private Xvfb display with Mesa's software OpenGL, for tests that
# look at what the scene graph draws: the offscreen platform draws no custom geometry,
# shader effect or gradient.
# Usage: with-display.sh <program> [args...]
set -u
if ! command -v xvfb-run >/dev/null; then
    echo "with-display: xvfb-run is not installed (tools/install-deps.sh installs xvfb)" >&2
    exit 1
fi
QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
