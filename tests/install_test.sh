#!/bin/bash
# Installs into a staging folder: the file list, the desktop entry and the
# AppStream metainfo must be what a desktop expects.
set -u
build="$1"
version="$2"
fail() { echo "FAIL: $*"; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"

expected="usr/bin/kvalmark
usr/bin/kvalmark-cli
usr/bin/kvalmark-games
usr/share/applications/org.example.Kvalmark.desktop
usr/share/applications/org.example.KvalmarkGames.desktop
usr/share/doc/kvalmark/Help.txt
usr/share/doc/kvalmark/RATING.TXT
usr/share/doc/kvalmark/README.md
usr/share/doc/kvalmark/changelog.gz
usr/share/doc/kvalmark/copyright
usr/share/icons/hicolor/128x128/apps/org.example.Kvalmark.png
usr/share/icons/hicolor/128x128/apps/org.example.KvalmarkGames.png
usr/share/icons/hicolor/16x16/apps/org.example.Kvalmark.png
usr/share/icons/hicolor/16x16/apps/org.example.KvalmarkGames.png
usr/share/icons/hicolor/22x22/apps/org.example.Kvalmark.png
usr/share/icons/hicolor/22x22/apps/org.example.KvalmarkGames.png
usr/share/icons/hicolor/24x24/apps/org.example.Kvalmark.png
usr/share/icons/hicolor/24x24/apps/org.example.KvalmarkGames.png
usr/share/icons/hicolor/256x256/apps/org.example.Kvalmark.png
usr/share/icons/hicolor/256x256/apps/org.example.KvalmarkGames.png
usr/share/icons/hicolor/32x32/apps/org.example.Kvalmark.png
usr/share/icons/hicolor/32x32/apps/org.example.KvalmarkGames.png
usr/share/icons/hicolor/48x48/apps/org.example.Kvalmark.png
usr/share/icons/hicolor/48x48/apps/org.example.KvalmarkGames.png
usr/share/icons/hicolor/64x64/apps/org.example.Kvalmark.png
usr/share/icons/hicolor/64x64/apps/org.example.KvalmarkGames.png
usr/share/man/man1/kvalmark-cli.1.gz
usr/share/man/man1/kvalmark-games.1.gz
usr/share/man/man1/kvalmark.1.gz
usr/share/metainfo/org.example.Kvalmark.metainfo.xml
usr/share/metainfo/org.example.KvalmarkGames.metainfo.xml"
actual=$(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"

# Each window program under its own desktop id.
for id in org.example.Kvalmark org.example.KvalmarkGames; do
  desktop-file-validate "$stage/usr/share/applications/$id.desktop" || fail "desktop entry $id"
  appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/$id.metainfo.xml" \
    || fail "metainfo $id"
  for size in 16 22 24 32 48 64 128 256; do
    file "$stage/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" \
      | grep -q "$size x $size" || fail "icon $size of $id"
  done
done
grep -qx "Exec=kvalmark-games" "$stage/usr/share/applications/org.example.KvalmarkGames.desktop" \
  || fail "the games program's desktop entry"
for page in kvalmark-cli kvalmark-games; do
  zcat "$stage/usr/share/man/man1/$page.1.gz" | grep -q "RESULTAT.TXT" || fail "man page $page"
done
[ "$("$stage/usr/bin/kvalmark-cli" --version | head -n 1)" = "kvalmark-cli (Kvalmark) $version" ] || fail "installed cli"
[ "$("$stage/usr/bin/kvalmark-games" --version)" = "Kvalmark games $version" ] || fail "installed games program"
echo "install ok"
