#!/usr/bin/env bash
# Runs a command in a private D-Bus session whose secret service is a fresh, unlocked
# gnome-keyring, in a throw-away home, so credential tests never touch the user's own
# keyring and never wait for a password prompt.
#
# With ZARIMOK_KEYRING=none the session has no secret service at all.
# Usage: with-keyring.sh <program> [args...]
set -u

if [ -z "${ZARIMOK_KEYRING_SESSION:-}" ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/zarimok-keyring.XXXXXX")
    chmod 700 "$scratch"
    mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    # A bus without service activation: nothing starts on demand, so "no secret
    # service" really means none.
    cat >"$scratch/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
        XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime \
        ZARIMOK_KEYRING_SESSION=1 \
        dbus-run-session --config-file="$scratch/session.conf" -- "$0" "$@"
    status=$?
    rm -rf "$scratch"
    exit $status
fi

# Inside the private session.
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
daemon_pid=""
cleanup() {
    if [ -n "$daemon_pid" ]; then
        kill "$daemon_pid" 2>/dev/null
        wait "$daemon_pid" 2>/dev/null
    fi
}
trap cleanup EXIT

has_secret_service() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q "boolean true"
}

if [ "${ZARIMOK_KEYRING:-}" != none ]; then
    # A fresh home needs a non-empty password to create and unlock the login keyring.
    printf '%s' zarimok-test-keyring |
        gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
    daemon_pid=$!
    for _ in $(seq 100); do
        has_secret_service && break
        sleep 0.1
    done
    if ! has_secret_service; then
        echo "with-keyring: gnome-keyring did not come up" >&2
        exit 1
    fi
fi

"$@"
