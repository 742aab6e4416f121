#!/usr/bin/env bash
# `cmake --install` into a scratch prefix gives a tree that runs by itself: exactly the files
# a desktop program ships, valid desktop entry, AppStream metadata and unit, and both
# programs starting from the tree with the build and source folders out of reach.
# Usage: check-install-tree.sh <build folder> <source folder> <livekit probe>
set -euo pipefail
source "$(dirname "$0")/support.sh"
build=$1 source=$2 probe=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

# Exactly these files, nothing else loose.
id=com.zarimok.app
expected=(
    bin/zarimok bin/zarimok-server
    lib/zarimok/liblivekit_ffi.so lib/zarimok/libnapi-stubs.so
    lib/systemd/system/zarimok-server.service
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/zarimok-server.1.gz share/doc/zarimok-server/environment.example)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("share/icons/hicolor/${size}x$size/apps/$id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) ||
    fail "the installed tree differs from the expected list (< expected, > installed)"
echo "ok: the tree holds exactly the ${#expected[@]} expected files"

for size in 16 22 24 32 48 64 128 256 512; do
    kind=$(file -b "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")
    [[ $kind == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "icon $size: $kind"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"
echo "ok: icons of every size are RGBA PNGs"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -qx 'StartupWMClass=Zarimok' "$prefix/share/applications/$id.desktop" ||
    fail "the desktop entry's StartupWMClass is not the window's class"
grep -q '<release version="0.1.0"' "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metadata's release is not 0.1.0"
# Each screenshot the metadata names is one the render scripts made, at the size it states.
shots=$(grep -oE '<image type="source" width="[0-9]+" height="[0-9]+">[^<]+' \
    "$prefix/share/metainfo/$id.metainfo.xml" | sed -E 's/.*width="([0-9]+)" height="([0-9]+)">.*\/(.*)/\3 \1 \2/')
[ -n "$shots" ] || fail "the metadata names no screenshot"
while read -r name width height; do
    kind=$(file -b "$source/packaging/screenshots/$name" 2>&1)
    [[ $kind == "PNG image data, $width x $height,"* ]] || fail "screenshot $name: $kind"
done <<<"$shots"
echo "ok: desktop entry and AppStream metadata are valid"

unit=$prefix/lib/systemd/system/zarimok-server.service
grep -qx "ExecStart=$prefix/bin/zarimok-server" "$unit" || fail "the unit starts another program"
for setting in DynamicUser=yes StateDirectory=zarimok-server ProtectSystem=strict \
    NoNewPrivileges=yes "EnvironmentFile=$prefix/etc/zarimok-server/environment"; do
    grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done
# verify runs man for the unit's Documentation=: the page must be found in the tree.
MANPATH=$prefix/share/man: systemd-analyze verify "$unit" || fail "systemd-analyze verify"
echo "ok: the unit passes systemd-analyze verify"

# Everything below runs with the build and source folders hidden.
hidden=("$build" "$source")
[[ $build == "$source"/* ]] && hidden=("$source")

version=$( (run_hidden "${hidden[@]}" -- "$prefix/bin/zarimok-server" --version) )
[ "$version" = "zarimok-server 0.1.0" ] || fail "--version printed '$version'"
help=$( (run_hidden "${hidden[@]}" -- "$prefix/bin/zarimok-server" --help) )
for option in --port --bind --data --database --livekit-url --livekit-key --livekit-secret --tls-cert \
    --tls-key --version; do
    grep -q -- "$option" <<<"$help" || fail "--help does not mention $option"
done
echo "ok: --version and --help"

mkdir -p "$scratch/data"
expect_listening "$prefix/bin/zarimok-server" "$scratch/data" "${hidden[@]}"

# The client, started from the tree, finds the LiveKit library under it; the build folder's
# copy is not there to fall back on.
cp "$probe" "$prefix/bin/livekit-probe"
loaded=$( (run_hidden "${hidden[@]}" -- "$prefix/bin/livekit-probe") ) || fail "the LiveKit library did not load"
[ "$loaded" = "$prefix/lib/zarimok/liblivekit_ffi.so" ] || fail "the LiveKit library came from $loaded"
rm "$prefix/bin/livekit-probe"
echo "ok: the LiveKit library and its stub load from lib/zarimok"

expect_first_frame "$prefix/bin/zarimok" "${hidden[@]}"
