#!/bin/sh
# Installs the Debian packages the build, the tests and the programs need,
# skipping those already present. Works on a bare Debian 12 (only git and make).
set -eu

PACKAGES="
  build-essential cmake pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  fonts-goudybookletter fonts-liberation fonts-dejavu-core fontconfig
  xvfb xauth xdotool x11-utils openbox x11-xserver-utils
  qt6-gtk-platformtheme gnome-themes-extra qt6-wayland weston
  desktop-file-utils appstream man-db dpkg-dev file lintian devscripts
  g++-mingw-w64-x86-64-posix googletest wine wine64 unzip wixl msitools python3-pefile locales
"

# Elsewhere than on Debian the list says what to install; the build itself
# tells what is missing.
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps: no dpkg here; the build needs the equivalents of:" $PACKAGES >&2
  exit 0
fi

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
