#!/usr/bin/env bash
# Runs a command with a fresh home folder of its own, removed afterwards. Qt's test mode
# keeps settings under ~/.qttest: tests running side by side, in this run or in another
# build's, would otherwise read and overwrite each other's stored preferences.
# Usage: with-own-home.sh <program> [args...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/zarimok-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
HOME=$home "$@"
