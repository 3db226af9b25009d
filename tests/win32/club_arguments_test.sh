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

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "Names are taken as typed."
