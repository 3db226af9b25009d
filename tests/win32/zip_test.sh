#!/bin/bash
# The zip for Windows users: exactly the three programs, the texts with CR LF
# line ends and the example; the programs need no DLL that a bare Windows
# lacks, and unpacked the console one computes the example's result.
set -u
zip="$1"
runner="$2"
objdump="$3"
example="$4"
expected="$5"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -f "$zip" ] || fail "no $zip"
unzip -q "$zip" -d "$work" || fail "unzip"
cd "$work"

contents="FONT-LICENSE.txt Help.txt Kvalmark games.exe Kvalmark.exe LICENSE.txt RATING.TXT README.txt kvalmark-cli.exe "
[ "$(ls | LC_ALL=C sort | tr "\n" " ")" = "$contents" ] || fail "contents: $(ls | tr '\n' ' ')"
cmp -s RATING.TXT "$example" || fail "RATING.TXT is not the example"
grep -q "Kvalmark" README.txt || fail "README.txt without text"
grep -q "Goudy Bookletter" FONT-LICENSE.txt || fail "FONT-LICENSE.txt is not the font's notice"
grep -q "RATING.TXT" Help.txt || fail "Help.txt without text"
# How a user without an installer starts the window program.
tr -d '\r' <README.txt | tr '\n' ' ' | grep -q "put .Kvalmark.exe. in the folder that holds your .RATING.TXT. and double-click it" ||
  fail "README.txt does not say where Kvalmark.exe goes"
for text in README.txt Help.txt LICENSE.txt FONT-LICENSE.txt; do
  [ "$(tr -cd '\n' < "$text" | wc -c)" -gt 10 ] || fail "$text has too few lines"
  lone_lf=$(od -An -v -tx1 "$text" | tr -s ' \n' '\n\n' | grep -v '^$' |
    awk 'prev != "0d" && $1 == "0a" { n++ } { prev = $1 } END { print n + 0 }')
  [ "$lone_lf" -eq 0 ] || fail "$text has $lone_lf lone LF line ends"
done

# Only the system's own DLLs, present on every Windows.
dlls_of() { "$objdump" -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' '; }
[ "$(dlls_of kvalmark-cli.exe)" = "kernel32.dll msvcrt.dll " ] || fail "kvalmark-cli needs DLLs: $(dlls_of kvalmark-cli.exe)"
[ "$(dlls_of Kvalmark.exe)" = "comctl32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll " ] ||
  fail "Kvalmark needs DLLs: $(dlls_of Kvalmark.exe)"
# The save dialog of the export and the browser for the list page.
[ "$(dlls_of "Kvalmark games.exe")" = \
  "comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll " ] ||
  fail "Kvalmark games needs DLLs: $(dlls_of "Kvalmark games.exe")"
# Both carry the icon and a version block with the build's version, which
# the zip's name carries too.
version=$(basename "$zip" | sed 's/^kvalmark-\(.*\)-windows-x86_64\.zip$/\1/')
for program in Kvalmark.exe "Kvalmark games.exe" kvalmark-cli.exe; do
  texts=$(strings -el "$program")
  for text in MAINICON "$version" "The Kvalmark developers" "${program%.exe}.exe"; do
    grep -qxF "$text" <<<"$texts" || fail "$program's resources lack '$text'"
  done
done

# In the build's Wine prefix, not a new one beside the unpacked program.
out=$(WINEPREFIX="$(cd "$(dirname "$zip")" && pwd)/wineprefix" "$runner" "$work/kvalmark-cli.exe") || fail "the unpacked program failed: $out"
[ "$out" = $'Wrote 7 players to RESULTAT.TXT.\r' ] || fail "the unpacked program says '$out'"
cmp -s RESULTAT.TXT "$expected" || fail "the unpacked program's result differs"
echo "zip ok"
