#!/usr/bin/env bash
# Runs a command on a private D-Bus session bus of its own (so a stand-in can own the
# portal's name) and says so in ZARIMOK_PRIVATE_BUS. Without dbus-run-session the command
# runs anyway and its tests skip.
set -u
if ! command -v dbus-run-session >/dev/null; then
    echo "with-private-bus: dbus-run-session is not installed" >&2
    exec "$@"
fi
export ZARIMOK_PRIVATE_BUS=1
exec dbus-run-session -- "$@"
