#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARIMOK_BUILD_DIR:-$root/build}

bash "$root/tools/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
