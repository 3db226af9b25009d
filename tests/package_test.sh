#!/bin/bash
# The Debian package installs with apt-get, works, and removes cleanly.
set -u
build="$1"
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*"; apt-get remove -y kvalmark >/dev/null 2>&1; exit 1; }
deb=$(ls "$build"/kvalmark_*_*.deb | head -1)
[ -f "$deb" ] || fail "no package in $build"

deps=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 fonts-liberation fonts-goudybookletter; do
  echo "$deps" | grep -q "$d" || fail "Depends lacks $d: $deps"
done

DEBIAN_FRONTEND=noninteractive apt-get install -y "$(realpath "$deb")" >/dev/null || fail "apt-get install"
for f in /usr/bin/kvalmark /usr/bin/kvalmark-cli /usr/share/applications/org.example.Kvalmark.desktop \
         /usr/share/icons/hicolor/32x32/apps/org.example.Kvalmark.png; do
  [ -e "$f" ] || fail "missing $f"
done
man -w kvalmark-cli >/dev/null || fail "man kvalmark-cli"
work=$(mktemp -d)
cp "$root/examples/RATING.TXT" "$work/"
(cd "$work" && kvalmark-cli) >/dev/null || fail "installed kvalmark-cli"
cmp "$work/RESULTAT.TXT" "$root/tests/data/example-RESULTAT.TXT" || fail "installed result"
rm -rf "$work"

DEBIAN_FRONTEND=noninteractive apt-get remove -y kvalmark >/dev/null || fail "apt-get remove"
[ ! -e /usr/bin/kvalmark-cli ] || fail "kvalmark-cli left behind"
[ ! -e /usr/share/applications/org.example.Kvalmark.desktop ] || fail "desktop entry left behind"
echo "package ok"
