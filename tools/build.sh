#!/usr/bin/env bash
# Installs what the build needs and builds everything into build/ (or $ZARIMOK_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARIMOK_BUILD_DIR:-$root/build}

bash "$root/tools/install-deps.sh"
# The LiveKit SDK package names a binary for each platform, and the registry serves only
# some of them, so the lock cannot list them all and `npm ci` refuses it. `npm install
# --no-save` installs exactly the locked versions and leaves the lock as it is.
if [ ! -d "$root/node_modules/lucide-static" ] || [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
  (cd "$root" && npm install --no-save --ignore-scripts --no-audit --no-fund)
fi
# ccache, where present, lets several work trees of the repo share compiled objects.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# CI holds the code to building without warnings.
strict=()
if [ "${CI:-}" = true ]; then
  strict=(-DZARIMOK_WARNINGS_AS_ERRORS=ON)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${strict[@]}"
cmake --build "$build" --parallel "$(nproc)"
