#!/usr/bin/env bash
# Runs a command inside the media server's private network namespace (with zarimok-server
# when ZARIMOK_SERVER_BIN is set) on a private Xvfb display.
# Usage: with-media-and-display.sh <program> [args...]
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../support/with-media-server.sh" bash "$here/../voice-share-capture/with-display.sh" "$@"
