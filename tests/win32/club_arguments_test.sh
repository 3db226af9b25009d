#!/bin/bash
# kvalmark-cli.exe's club commands take names as typed: a letter the ANSI code
# page lacks is refused rather than turned into a look-alike ("Ł" into "L",
# as the system's best fit would) or a "?", and a letter it has is kept.
# Usage: bash club_arguments_test.sh WINE PROGRAM
set -u
wine="$1"
program="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

run() { "$wine" "$program" "$@" >out 2>err; }

for name in "Łukasz Nowak" "Жора Петров" "Ἀλέξανδρος"; do
  run player add "$name" 1500
  code=$?
  [ "$code" -eq 1 ] || fail "$name: exit status $code, not 1"
  grep -q "holds a letter the system's code page cannot hold" err ||
    fail "$name: said $(cat err)"
  [ -e CLUB.TXT ] && fail "$name: CLUB.TXT written" && rm CLUB.TXT
done

run player add "Åsa Öberg" 1700 || fail "Åsa Öberg refused: $(cat err)"
# Windows-1252's own bytes in the file, and redirected output in them too.
[ "$(od -An -tx1 CLUB.TXT | tr -d ' \n')" = "3137303020c5736120d6626572670d0a" ] ||
  fail "CLUB.TXT holds $(od -An -tx1 CLUB.TXT)"
[ "$(tr -d '\r' <out | iconv -f CP1252 -t UTF-8)" = "CLUB.TXT:1: 1700 Åsa Öberg" ] ||
  fail "printed $(od -c out)"
# Case aside in the code page's own letter pairs.
run player add "åSA öBERG" 1600
[ $? -eq 1 ] || fail "a name twice, case aside, was taken"

# Another ANSI code page (Wine takes it from LC_ALL, and the arguments' bytes
# by the locale, made here): its own letters kept in its bytes, paired case
# aside as the system pairs them, and decoded by it for the list.
export LOCPATH="$work/locales"
mkdir -p "$LOCPATH"
for locale in pl_PL ru_RU; do
  localedef -i $locale -f UTF-8 "$LOCPATH/$locale.UTF-8" ||
    fail "the locale $locale.UTF-8 cannot be made"
done
in_code_page() {
  locale=$1 code_page=$2 name=$3 other_case=$4 bytes=$5
  rm -f CLUB.TXT GAMES.TXT RATING.TXT RESULTAT.TXT list.csv
  LC_ALL=$locale run player add "$name" 1700 || fail "$code_page: $name refused: $(cat err)"
  [ "$(od -An -tx1 CLUB.TXT | tr -d ' \n')" = "$bytes" ] ||
    fail "$code_page: CLUB.TXT holds $(od -An -tx1 CLUB.TXT)"
  LC_ALL=$locale run player add "$other_case" 1600
  [ $? -eq 1 ] || fail "$code_page: $other_case taken beside $name"
  grep -q "already" err || fail "$code_page: said $(cat err)"
  LC_ALL=$locale run rate && LC_ALL=$locale run export --csv list.csv ||
    fail "$code_page: export failed: $(cat err)"
  grep -q "$name" list.csv || fail "$code_page: list.csv holds $(cat list.csv)"
}
in_code_page pl_PL.UTF-8 1250 "Łukasz Nowak" "łUKASZ NOWAK" "3137303020a3756b61737a204e6f77616b0d0a"
in_code_page ru_RU.UTF-8 1251 "Жора Петров" "жОРА пЕТРОВ" "3137303020c6eef0e020cfe5f2f0eee20d0a"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "Names are taken as typed."
