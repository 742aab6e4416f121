#!/usr/bin/env bash
# Installs every Debian package that the build, the program, the tests and the
# asset script need. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev ccache
  # Qt 6.4 and its QML run-time modules
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-websockets-dev qt6-httpserver-dev qt6-multimedia-dev qt6-svg-dev
  qt6-shadertools-dev qt6-5compat-dev qt6-qpa-plugins qt6-l10n-tools
  libqt6sql6-sqlite libqt6svg6 libqt6opengl6-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qtquick-dialogs qml6-module-qt5compat-graphicaleffects
  qml6-module-qtmultimedia qml6-module-qttest qml6-module-qtcore
  # libraries
  qtkeychain-qt6-dev libbrotli-dev libsodium-dev libprotobuf-dev protobuf-compiler
  # screen and window capture on X11, the share's sound, the desktop portal's stream
  libxcb-shm0-dev libxcb-composite0-dev libxcb-randr0-dev libpulse-dev libpipewire-0.3-dev
  # global keys on X11 (XInput2 raw events) and the tests that press them (XTEST)
  libxi-dev libxtst-dev
  # fonts shipped with the program
  fonts-noto-core fonts-noto-extra fonts-noto-mono
  # run time of the tests: offscreen and X11 rendering, secret service, sound
  xvfb xauth mesa-utils libgl1-mesa-dri gnome-keyring dbus dbus-x11 libsecret-tools
  pulseaudio pulseaudio-utils
  # the server on PostgreSQL (its tests start their own cluster) and behind a reverse proxy
  postgresql libqt6sql6-psql nginx-light
  # the voice tests' private network namespace (tests/support/with-media-server.sh)
  iproute2
  # the media tools of tools/make-assets.sh
  ffmpeg sox espeak-ng imagemagick
  # the install and package checks: desktop entry, AppStream and unit validators, the
  # Debian tools that CPack calls (dpkg-shlibdeps, dpkg-deb), the window's class (xwininfo)
  desktop-file-utils appstream dpkg-dev file systemd x11-utils
)
# Node.js and npm fetch the npm packages taken at build time; the machine
# image may already carry its own build of them, which Debian's would conflict with.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
