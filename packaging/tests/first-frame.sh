#!/usr/bin/env bash
# Inside an Xvfb session: starts the client with the given folders hidden and waits until its
# window is mapped at 1280x800 with the class ("zarimok", "Zarimok") that the desktop entry's
# StartupWMClass names, and shows a picture rather than a flat fill: its first frame.
# Usage: first-frame.sh <log file> <client> [folder to hide]...
set -euo pipefail
source "$(dirname "$0")/support.sh"
log=$1 client=$2
shift 2

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A private home and no session bus: the client touches nothing of this machine's user.
run_hidden "$@" -- env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zarimok-bus \
    QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$client" >"$log" 2>&1 &
pid=$!

window=""
started=$SECONDS
while [ $((SECONDS - started)) -lt "$deadline_seconds" ]; do
    kill -0 "$pid" 2>/dev/null || fail "$client ended before its first frame"
    window=$(xwininfo -root -tree 2>/dev/null |
        awk '/"Zarimok": \("zarimok" "Zarimok"\)  1280x800/ {print $1; exit}')
    # The number of distinct colours: one before the scene graph has drawn.
    if [ -n "$window" ] && [ "$(import -window "$window" -format '%k' info: 2>/dev/null || echo 0)" -gt 64 ]; then
        break
    fi
    window=""
    sleep 0.2
done
[ -n "$window" ] || { kill "$pid"; fail "no window of class Zarimok drew within ${deadline_seconds}s"; }
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "zarimok", "Zarimok"' ] || { kill "$pid"; fail "window class: $class"; }
kill -TERM "$pid"
wait "$pid" || true
echo "ok: $client drew its first frame in a window of class Zarimok"
