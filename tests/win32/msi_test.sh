#!/bin/bash
# The MSI as a Windows user meets it, under Wine in a prefix of its own in the
# build tree, HOME there too (Wine links Documents to HOME): its tables; an
# install; both window programs started by their Start-menu shortcuts in
# Documents; a later version over it; the uninstall, which leaves Documents
# (the club's files and the folders of past periods too) as it was and
# nothing of the package's behind.
# Usage: msi_test.sh MSI NUMERIC-VERSION VERSION-TEXT CONTACT EXAMPLE EXPECTED-RESULT
# on an X desktop (tests/ui/desktop.sh), for the window program.
set -u
. "$(dirname "$0")/../support/poll.sh"
msi="$1"
numeric_version="$2"
title="$3"
contact="$4"
example="$5"
expected="$6"
[ -n "${DISPLAY:-}" ] || { echo "needs a desktop: run it in tests/ui/desktop.sh"; exit 1; }
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$msi" ] || fail "no $msi"
build=$(cd "$(dirname "$msi")" && pwd)
source="$build/kvalmark.wxs"
# Never changes: every later version finds the installed one by it.
upgrade_code="{C5B3B37A-73B4-4817-88C5-79AB50233AD4}"

test_dir="$build/msi-test"
rm -rf "$test_dir"
mkdir -p "$test_dir/home"
export WINEPREFIX="$test_dir/prefix" HOME="$test_dir/home" WINEDEBUG=-all
# No menu entries in the home's menus, no Mono or Gecko installers.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
trap 'wineserver -k 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$test_dir"' EXIT
# Once in a full run wineboot failed at once on the new prefix; a second
# try, after any server left for that folder has gone, made it.
wineboot -i >/dev/null 2>&1 || { wineserver -k 2>/dev/null; wineserver -w; wineboot -i >/dev/null 2>&1; } ||
  fail "wineboot"

# ---- the tables ---------------------------------------------------------
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; }
property() { table "$1" Property | awk -F '\t' -v p="$2" '$1 == p { print $2 }'; }
[ "$(property "$msi" ProductName)" = Kvalmark ] || fail "ProductName $(property "$msi" ProductName)"
[ "$(property "$msi" Manufacturer)" = "The Kvalmark developers" ] || fail "Manufacturer"
[ "$(property "$msi" ProductVersion)" = "$numeric_version" ] ||
  fail "ProductVersion $(property "$msi" ProductVersion), not $numeric_version"
[ "$(property "$msi" UpgradeCode)" = "$upgrade_code" ] || fail "UpgradeCode $(property "$msi" UpgradeCode)"
[ "$(property "$msi" ARPCONTACT)" = "$contact" ] || fail "ARPCONTACT $(property "$msi" ARPCONTACT)"
[ "$(property "$msi" ARPPRODUCTICON)" = kvalmark.ico ] || fail "no icon in Apps & features"
table "$msi" Icon | grep -q '^kvalmark.ico' || fail "no icon kvalmark.ico"
table "$msi" Icon | grep -q '^kvalmark_games.ico' || fail "no icon kvalmark_games.ico"
# Per user: no ALLUSERS, and the summary's word count says no elevation.
[ -z "$(property "$msi" ALLUSERS)" ] || fail "ALLUSERS is set"
words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
[ $((words & 8)) -eq 8 ] || fail "the package asks for elevation (word count $words)"
[ "$(table "$msi" Directory | awk -F '\t' '$1 == "INSTALLDIR" { print $2 "/" $3 }')" = \
  "UserProgramFiles/Kvalmark" ] || fail "INSTALLDIR is not in the user's programs folder"
[ "$(table "$msi" File | cut -f 3 | LC_ALL=C sort | tr '\n' ' ')" = \
  "FONT-LICENSE.txt Help.txt Kvalmark games.exe Kvalmark.exe LICENSE.txt RATING.TXT kvalmark-cli.exe " ] ||
  fail "files: $(table "$msi" File | cut -f 3 | tr '\n' ' ')"
# Shortcut: name, folder, target, icon and working folder.
shortcuts=$(table "$msi" Shortcut | awk -F '\t' '{ print $3 "|" $2 "|" $5 "|" $9 "|" $12 }' | LC_ALL=C sort)
[ "$shortcuts" = "Kvalmark Example|ProgramMenuFolder|[EXAMPLEDIR]||
Kvalmark Help|ProgramMenuFolder|[INSTALLDIR]Help.txt||
Kvalmark games|ProgramMenuFolder|[INSTALLDIR]Kvalmark games.exe|kvalmark_games.ico|PersonalFolder
Kvalmark|ProgramMenuFolder|[INSTALLDIR]Kvalmark.exe|kvalmark.ico|PersonalFolder" ] ||
  fail "shortcuts: $shortcuts"
table "$msi" InstallExecuteSequence | grep -q '^RemoveExistingProducts' || fail "no upgrade step"
# Apps & features shows the install folder: set once costing has resolved it,
# before the product is registered.
sequence_of() { table "$msi" InstallExecuteSequence | awk -F '\t' -v a="$1" '$1 == a { print $3 }'; }
[ "$(table "$msi" CustomAction | awk -F '\t' '$1 == "SetInstallLocation" { print $2 % 64 "|" $3 "|" $4 }')" = \
  "51|ARPINSTALLLOCATION|[INSTALLDIR]" ] || fail "ARPINSTALLLOCATION is not set to INSTALLDIR"
[ "$(sequence_of SetInstallLocation)" -gt "$(sequence_of CostFinalize)" ] &&
  [ "$(sequence_of SetInstallLocation)" -lt "$(sequence_of RegisterProduct)" ] ||
  fail "ARPINSTALLLOCATION is set at $(sequence_of SetInstallLocation), not between costing and registering"
# The oldest Windows it runs on, by the build number Windows Installer's
# VersionNT cannot tell.
table "$msi" LaunchCondition | grep -qF $'Installed OR WINDOWSBUILD >= 15063\t' || fail "no launch condition on the build"
[ "$(table "$msi" RegLocator | cut -f 1-4)" = \
  $'WindowsBuild\t2\tSOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\tCurrentBuildNumber' ] ||
  fail "the build number is not read from the registry: $(table "$msi" RegLocator)"
python3 "$(dirname "$0")/msi_rules.py" "$msi" || fail "the package breaks the per-user validation rules"

# ---- install ------------------------------------------------------------
c_path() { wine cmd /c "echo $1" | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
programs=$(unix_path "$(c_path '%LOCALAPPDATA%')\\Programs")
documents_c=$(c_path '%USERPROFILE%')\\Documents
documents=$(unix_path "$documents_c")
start_menu=$(unix_path "$(c_path '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs")
[ "$(cd "$documents" && pwd -P)" = "$(cd "$HOME" && pwd -P)" ] || fail "Documents is not HOME"
# What the prefix holds before the package, Documents aside.
tree() { (cd "$WINEPREFIX/drive_c" && find . -path ./users/*/Documents -prune -o -print | LC_ALL=C sort); }
tree >"$test_dir/before"

# A new prefix says Windows 7, which the package refuses, leaving nothing.
wine msiexec /i "$msi" /qn && fail "installed on Windows 7"
wineserver -w
tree | cmp -s - "$test_dir/before" || fail "the refused install left files"
winecfg -v win10 || fail "winecfg -v win10"
wineserver -w

wine msiexec /i "$msi" /qn || fail "msiexec /i exits $?"
wineserver -w
installed="$programs/Kvalmark"
for f in Kvalmark.exe "Kvalmark games.exe" kvalmark-cli.exe Help.txt LICENSE.txt FONT-LICENSE.txt \
  Example/RATING.TXT; do
  cmp -s "$installed/$f" "$build/windows-msi/$f" || fail "$f differs from the build's"
done
cmp -s "$installed/Example/RATING.TXT" "$example" || fail "the example differs"
for f in Help.txt LICENSE.txt FONT-LICENSE.txt; do
  lone=$(od -An -v -tx1 "$installed/$f" | tr -s ' \n' '\n\n' | grep -v '^$' |
    awk 'prev != "0d" && $1 == "0a" { n++ } { prev = $1 } END { print n + 0 }')
  [ "$lone" -eq 0 ] || fail "$f has $lone lone LF line ends"
done
# The links as Windows stores them: their strings are UTF-16.
link="$start_menu/Kvalmark.lnk"
help_link="$start_menu/Kvalmark Help.lnk"
[ -f "$link" ] || fail "no Start-menu shortcut Kvalmark"
[ -f "$help_link" ] || fail "no Start-menu shortcut Kvalmark Help"
strings -el "$link" | grep -qix "${documents_c//\\/\\\\}\\\\\?" ||
  fail "the shortcut's working folder is not Documents: $(strings -el "$link" | tr '\n' ' ')"
strings -el "$link" | grep -qx Kvalmark.exe || fail "the shortcut does not start Kvalmark.exe"
games_link="$start_menu/Kvalmark games.lnk"
[ -f "$games_link" ] || fail "no Start-menu shortcut Kvalmark games"
strings -el "$games_link" | grep -qix "${documents_c//\\/\\\\}\\\\\?" ||
  fail "the games shortcut's working folder is not Documents: $(strings -el "$games_link" | tr '\n' ' ')"
strings -el "$games_link" | grep -qx "Kvalmark games.exe" ||
  fail "the games shortcut does not start Kvalmark games.exe"
example_link="$start_menu/Kvalmark Example.lnk"
[ -f "$example_link" ] || fail "no Start-menu shortcut Kvalmark Example"
# The folder the link holds, one name after another.
strings -el "$example_link" | tr '\n' ' ' | grep -q ' Local Programs Kvalmark Example ' ||
  fail "Kvalmark Example does not open the example's folder: $(strings -el "$example_link" | tr '\n' ' ')"
strings -el "$help_link" | grep -qx "Help.txt" || fail "the help shortcut does not open Help.txt"
# Apps & features lists the uninstall keys of the machine and the user.
uninstall_values() {  # value name: its value in each uninstall key of Kvalmark
  awk -v name="\"$1\"=" '
    function flush() { if (key ~ /CurrentVersion\\\\Uninstall\\\\/ && kvalmark) print value }
    /^\[/ { flush(); key = $0; kvalmark = 0; value = ""; next }
    $0 == "\"DisplayName\"=\"Kvalmark\"" { kvalmark = 1 }
    index($0, name) == 1 { value = substr($0, length(name) + 1) }
    END { flush() }' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"
}
entries() { uninstall_values DisplayName | wc -l; }
[ "$(entries)" -eq 1 ] || fail "$(entries) entries in Apps & features"
[ "$(uninstall_values Publisher)" = '"The Kvalmark developers"' ] || fail "publisher in Apps & features"
[ "$(uninstall_values DisplayVersion)" = "\"$numeric_version\"" ] || fail "version in Apps & features"
[ "$(uninstall_values Contact)" = "\"$contact\"" ] || fail "contact in Apps & features"
location=$(uninstall_values InstallLocation | tr -d '"' | sed 's/\\\\/\\/g')
[ "$(unix_path "$location")" = "$installed/" ] || [ "$(unix_path "$location")" = "$installed" ] ||
  fail "Apps & features shows the install folder '$location'"

# ---- started from the Start menu -----------------------------------------
# The shortcut opened as Explorer opens it: the window program runs in its
# working folder, Documents; its button (Tab, Enter) reads the RATING.TXT
# there, and a run that succeeds closes the window.
cp "$example" "$documents/RATING.TXT"
wine start "$(c_path '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs\\Kvalmark.lnk" \
  >"$test_dir/out" 2>&1 || fail "the shortcut does not start: $(cat "$test_dir/out")"
window=""
opened() { window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1); [ -n "$window" ]; }
closed() { ! xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }
written() { [ -s "$documents/RESULTAT.TXT" ]; }
wait_until 20000 opened || fail "the shortcut opens no window \"$title\""
# Again if the keys got lost on a busy machine: Tab only cycles back to the
# button.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$window" key Tab key Return 2>/dev/null
  wait_until 5000 written && break
done
wait_until 10000 closed || fail "the window stays open"
wineserver -w
cmp -s "$documents/RESULTAT.TXT" "$expected" || fail "started from the shortcut, no result in Documents"

# The games program from its shortcut keeps the club in Documents: the list
# page its Calculate writes there is what it hands to the browser (here the
# test's hook), and RATING.TXT and RESULTAT.TXT follow the club's files.
printf '1850 Anna Berg\r\n1900 Erik Dahl\r\n1720 Olof Nyman\r\n' >"$documents/CLUB.TXT"
printf '2026-03-05 Olof Nyman 1-0 Anna Berg\r\n2026-03-05 Erik Dahl x-x Olof Nyman\r\n' \
  >"$documents/GAMES.TXT"
export KVALMARK_OPEN_PAGE="$(winepath -w "$test_dir/pages" 2>/dev/null)"
games_title="Kvalmark games"
wine start "$(c_path '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs\\Kvalmark games.lnk" \
  >"$test_dir/out" 2>&1 || fail "the games shortcut does not start: $(cat "$test_dir/out")"
games_window=""
games_opened() {
  games_window=$(xdotool search --onlyvisible --name "^$games_title\$" 2>/dev/null | head -1)
  [ -n "$games_window" ]
}
games_closed() { ! xdotool search --onlyvisible --name "^$games_title\$" >/dev/null 2>&1; }
page_handed() { [ -s "$test_dir/pages" ]; }
wait_until 20000 games_opened || fail "the games shortcut opens no window \"$games_title\""
for _ in 1 2 3; do
  xdotool windowfocus --sync "$games_window" key F9 2>/dev/null
  wait_until 5000 page_handed && break
done
page=$(tr -d '\r' <"$test_dir/pages")
[ "$page" = "$documents_c\\LIST.HTML" ] || fail "the games program's list page is '$page', not in Documents"
grep -q "Olof Nyman" "$documents/LIST.HTML" || fail "the list page in Documents does not name the club's players"
[ -s "$documents/RESULTAT.TXT" ] && grep -q "Olof Nyman" "$documents/RATING.TXT" ||
  fail "the games program wrote no RATING.TXT and RESULTAT.TXT in Documents"
xdotool windowfocus --sync "$games_window" key alt+x 2>/dev/null
wait_until 10000 games_closed || fail "Alt+X does not close the games window"
unset KVALMARK_OPEN_PAGE
# A past period's folder, which the next period made.
mkdir -p "$documents/2026-11-30"
cp "$documents/CLUB.TXT" "$documents/GAMES.TXT" "$documents/2026-11-30/"
wineserver -w
sum_documents() {
  (cd "$documents" && md5sum RATING.TXT RESULTAT.TXT CLUB.TXT GAMES.TXT LIST.HTML 2026-11-30/*)
}
sum_documents >"$test_dir/documents"

# ---- a later version over it ----------------------------------------------
# The same source one letter on, with a new product code and a changed Help.txt.
later="$test_dir/later"
mkdir "$later"
cp -r "$build/windows-msi" "$later/"
echo "A later version." >>"$later/windows-msi/Help.txt"
later_version=$(echo "$numeric_version" | awk -F. '{ print $1 "." $2 "." $3 + 1 "." $4 }')
product_code=$(property "$msi" ProductCode)
sed -e "s/Version=\"$numeric_version\"/Version=\"$later_version\"/" \
    -e "s/${product_code//[\{\}]/}/00000000-0000-4000-8000-000000000001/" "$source" >"$later/kvalmark.wxs"
(cd "$later" && wixl -a x64 -o later.msi kvalmark.wxs 2>&1) || fail "cannot build the later MSI"
[ "$(property "$later/later.msi" ProductVersion)" = "$later_version" ] || fail "later version"
wine msiexec /i "$later/later.msi" /qn || fail "msiexec /i of the later version exits $?"
wineserver -w
[ "$(entries)" -eq 1 ] || fail "$(entries) entries in Apps & features after the upgrade"
[ "$(uninstall_values DisplayVersion)" = "\"$later_version\"" ] ||
  fail "Apps & features does not show $later_version"
cmp -s "$installed/Help.txt" "$later/windows-msi/Help.txt" || fail "the upgrade left the old Help.txt"
[ -f "$link" ] || fail "the upgrade lost the shortcut"

# ---- uninstall --------------------------------------------------------------
wine msiexec /x "$later/later.msi" /qn || fail "msiexec /x exits $?"
wineserver -w
tree >"$test_dir/after"
diff "$test_dir/before" "$test_dir/after" >"$test_dir/diff" ||
  fail "the uninstall left: $(grep '^[<>]' "$test_dir/diff" | head -5 | tr '\n' ' ')"
grep -qi kvalmark "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" &&
  fail "the registry still names Kvalmark: $(grep -i kvalmark "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | head -3)"
sum_documents | cmp -s - "$test_dir/documents" || fail "the uninstall changed RATING.TXT or RESULTAT.TXT"
echo "msi ok"
