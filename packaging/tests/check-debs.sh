#!/usr/bin/env bash
# `cpack -G DEB` gives the two packages with their library dependencies worked out, each
# holding its own files; unpacked into a scratch root they run from there.
# Usage: check-debs.sh <build folder> <source folder> <livekit probe>
set -euo pipefail
source "$(dirname "$0")/support.sh"
build=$1 source=$2 probe=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
client=$scratch/out/zarimok_0.1.0-1_amd64.deb
server=$scratch/out/zarimok-server_0.1.0-1_amd64.deb
[ -f "$client" ] && [ -f "$server" ] || { ls "$scratch/out" >&2; fail "the packages are not named as expected"; }

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$client" Package)" = zarimok ] || fail "client package name"
[ "$(field "$server" Package)" = zarimok-server ] || fail "server package name"
[ "$(field "$client" Version)" = 0.1.0-1 ] || fail "client version"
# dpkg-shlibdeps found the linked libraries; the QML modules are named by hand.
for dep in libqt6quick6 libqt6multimedia6 libqt6keychain1 libc6 qml6-module-qtquick-templates \
    qml6-module-qt5compat-graphicaleffects qml6-module-qtmultimedia; do
    [[ ", $(field "$client" Depends)," == *", $dep"[\ ,]* ]] || fail "zarimok does not depend on $dep"
done
for dep in libqt6sql6 libqt6sql6-sqlite libsodium23 libc6; do
    [[ ", $(field "$server" Depends)," == *", $dep"[\ ,]* ]] || fail "zarimok-server does not depend on $dep"
done
echo "ok: names, versions and dependencies"

files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort; }
id=com.zarimok.app
files "$client" >"$scratch/client.files"
files "$server" >"$scratch/server.files"
for path in usr/bin/zarimok usr/lib/zarimok/liblivekit_ffi.so usr/lib/zarimok/libnapi-stubs.so \
    "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
    "usr/share/icons/hicolor/256x256/apps/$id.png" "usr/share/icons/hicolor/scalable/apps/$id.svg"; do
    grep -qx "$path" "$scratch/client.files" || fail "zarimok lacks /$path"
done
for path in usr/bin/zarimok-server usr/lib/systemd/system/zarimok-server.service \
    usr/share/man/man1/zarimok-server.1.gz; do
    grep -qx "$path" "$scratch/server.files" || fail "zarimok-server lacks /$path"
done
[ -z "$(comm -12 "$scratch/client.files" "$scratch/server.files")" ] || fail "both packages ship a file"
! grep -q 'zarimok-server' "$scratch/client.files" || fail "the client package ships server files"
echo "ok: each package holds its own files"

root=$scratch/root
dpkg-deb -x "$client" "$root"
dpkg-deb -x "$server" "$root"
grep -qx 'ExecStart=/usr/bin/zarimok-server' "$root/usr/lib/systemd/system/zarimok-server.service" ||
    fail "the packaged unit starts another program"
grep -qx 'EnvironmentFile=/etc/zarimok-server/environment' \
    "$root/usr/lib/systemd/system/zarimok-server.service" || fail "the packaged unit reads another file"
# Stripped: a package carries no debugging sections.
! file -b "$root/usr/bin/zarimok" | grep -q 'with debug_info' || fail "zarimok is not stripped"

hidden=("$build" "$source")
[[ $build == "$source"/* ]] && hidden=("$source")
mkdir -p "$scratch/data"
expect_listening "$root/usr/bin/zarimok-server" "$scratch/data" "${hidden[@]}"
cp "$probe" "$root/usr/bin/livekit-probe"
loaded=$( (run_hidden "${hidden[@]}" -- "$root/usr/bin/livekit-probe") ) ||
    fail "the packaged LiveKit library did not load"
[ "$loaded" = "$root/usr/lib/zarimok/liblivekit_ffi.so" ] || fail "the LiveKit library came from $loaded"
echo "ok: the packaged LiveKit library and its stub load from /usr/lib/zarimok"
expect_first_frame "$root/usr/bin/zarimok" "${hidden[@]}"
