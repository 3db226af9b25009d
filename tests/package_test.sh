#!/bin/bash
# The Debian package installs with apt-get, works, and removes cleanly.
set -u
build="$1"
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*"; apt-get remove -y kvalmark >/dev/null 2>&1; exit 1; }
deb=$(ls "$build"/kvalmark_*_*.deb | head -1)
[ -f "$deb" ] || fail "no package in $build"
version=$(dpkg-deb -f "$deb" Version)

deps=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 fonts-liberation fonts-goudybookletter; do
  echo "$deps" | grep -q "$d" || fail "Depends lacks $d: $deps"
done

DEBIAN_FRONTEND=noninteractive apt-get install -y "$(realpath "$deb")" >/dev/null || fail "apt-get install"
doc=/usr/share/doc/kvalmark
desktop=/usr/share/applications/org.example.Kvalmark.desktop
games_desktop=/usr/share/applications/org.example.KvalmarkGames.desktop
for f in /usr/games/kvalmark /usr/games/kvalmark-cli /usr/games/kvalmark-games $desktop $games_desktop \
         /usr/share/icons/hicolor/32x32/apps/org.example.Kvalmark.png \
         /usr/share/icons/hicolor/32x32/apps/org.example.KvalmarkGames.png \
         $doc/copyright $doc/changelog.gz $doc/README.md $doc/RATING.TXT $doc/Help.txt; do
  [ -e "$f" ] || fail "missing $f"
done
cmp $doc/RATING.TXT "$root/examples/RATING.TXT" || fail "example in $doc"
cmp $doc/Help.txt "$root/doc/Help.txt" || fail "Help.txt in $doc"
[ "$(zcat $doc/changelog.gz | head -1)" = "kvalmark ($version) unstable; urgency=medium" ] \
  || fail "changelog does not begin with $version"
for entry in $desktop $games_desktop; do
  exec_line=$(grep '^Exec=' $entry)
  [ -x "${exec_line#Exec=}" ] || fail "$entry runs '${exec_line#Exec=}'"
done

for page in kvalmark kvalmark-cli kvalmark-games; do
  man_file=$(man -w "$page") || fail "man $page"
  [ "$man_file" = "/usr/share/man/man6/$page.6.gz" ] || fail "man $page is $man_file"
  # The page names the guide where the package put it, and renders cleanly.
  zcat "$man_file" | grep -qF "$doc/Help.txt" || fail "man $page does not name $doc/Help.txt"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$man_file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done

work=$(mktemp -d)
cp "$root/examples/RATING.TXT" "$work/"
(cd "$work" && /usr/games/kvalmark-cli) >/dev/null || fail "installed kvalmark-cli"
cmp "$work/RESULTAT.TXT" "$root/tests/data/example-RESULTAT.TXT" || fail "installed result"
# The installed games program answers, and opens its window where a platform
# needs no display: it waits there for its user.
[ "$(/usr/games/kvalmark-games --version)" = "Kvalmark games $version" ] || fail "installed kvalmark-games"
(cd "$work" && QT_QPA_PLATFORM=offscreen timeout 3 /usr/games/kvalmark-games >/dev/null 2>&1)
[ $? -eq 124 ] || fail "installed kvalmark-games did not stay open"
rm -rf "$work"

DEBIAN_FRONTEND=noninteractive apt-get remove -y kvalmark >/dev/null || fail "apt-get remove"
for f in /usr/games/kvalmark-cli /usr/games/kvalmark-games $desktop $games_desktop $doc \
         /usr/share/man/man6/kvalmark.6.gz /usr/share/man/man6/kvalmark-games.6.gz; do
  [ ! -e "$f" ] || fail "$f left behind"
done
echo "package ok"
