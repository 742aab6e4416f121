#!/usr/bin/env bash
# Runs a command inside the media server's private network namespace (with zarimok-server
# when ZARIMOK_SERVER_BIN is set) next to a private PulseAudio daemon.
# Usage: with-media-and-sound.sh <program> [args...]
support=$(cd "$(dirname "$0")/../support" && pwd)
exec bash "$support/with-media-server.sh" bash "$support/with-pulseaudio.sh" "$@"
