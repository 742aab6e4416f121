#!/usr/bin/env bash
# Runs a command on a private Xvfb display (with the Composite extension, which Xvfb
# offers by default) and the xcb platform, so that X11 capture has windows to capture.
# Without Xvfb the command runs anyway and its tests skip.
set -u
if ! command -v xvfb-run >/dev/null; then
    echo "with-display: xvfb-run is not installed" >&2
    exec "$@"
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 +extension Composite" "$@"
