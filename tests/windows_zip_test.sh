#!/bin/bash
# The zip for Windows users: exactly the program, README.txt with CR LF line
# ends and the example; the program needs no DLL that a bare Windows lacks,
# and unpacked it computes the example's result.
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

[ "$(ls | LC_ALL=C sort | tr "\n" " ")" = "RATING.TXT README.txt kvalmark-cli.exe " ] ||
  fail "contents: $(ls | tr '\n' ' ')"
cmp -s RATING.TXT "$example" || fail "RATING.TXT is not the example"
grep -q "Kvalmark" README.txt || fail "README.txt without text"
[ "$(tr -cd '\n' < README.txt | wc -c)" -gt 10 ] || fail "README.txt has too few lines"
lone_lf=$(od -An -v -tx1 README.txt | tr -s ' \n' '\n\n' | grep -v '^$' |
  awk 'prev != "0d" && $1 == "0a" { n++ } { prev = $1 } END { print n + 0 }')
[ "$lone_lf" -eq 0 ] || fail "README.txt has $lone_lf lone LF line ends"

# Only the system's own DLLs, present on every Windows.
dlls=$("$objdump" -p kvalmark-cli.exe | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "needs DLLs: $dlls"

# In the build's Wine prefix, not a new one beside the unpacked program.
out=$(WINEPREFIX="$(cd "$(dirname "$zip")" && pwd)/wineprefix" "$runner" "$work/kvalmark-cli.exe") || fail "the unpacked program failed: $out"
[ "$out" = $'Wrote 7 players to RESULTAT.TXT.\r' ] || fail "the unpacked program says '$out'"
cmp -s RESULTAT.TXT "$expected" || fail "the unpacked program's result differs"
echo "zip ok"
