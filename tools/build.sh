#!/usr/bin/env bash
# Installs what the build needs and builds everything into build/ (or $ZARIMOK_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARIMOK_BUILD_DIR:-$root/build}

bash "$root/tools/install-deps.sh"
if [ ! -d "$root/node_modules/lucide-static" ] || [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
  (cd "$root" && npm ci --ignore-scripts --no-audit --no-fund)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
