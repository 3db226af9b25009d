#!/bin/bash
# An officer's period on the example club, command by command: today's
# hand-made RATING.TXT checked, mended and imported; games added by names;
# write, run, export; the next period.
# Usage: bash club_cli_test.sh PROGRAM EXAMPLES
set -u
program="$1"
examples="$2"
# CLI_RUNNER, when set, runs the program (Wine for a Windows build).
run() { ${CLI_RUNNER:-} "$program" "$@"; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The files' and the terminal's text as UTF-8: on Windows they are in the
# ANSI code page (Windows-1252 under Wine here), their lines ending in CR LF.
plain() {
  if [ -n "${CLI_RUNNER:-}" ]; then tr -d '\r' <"$1" | iconv -f CP1252 -t UTF-8; else tr -d '\r' <"$1"; fi
}
# Runs a step: step NAME STATUS EXPECTED-STDOUT [ARG...]; stderr is kept in
# $work/err for the step's own checks.
step() {
  local name="$1" status="$2" out="$3"
  shift 3
  run "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq "$status" ] || fail "$name: exit status $code, not $status ($(plain "$work/err"))"
  if [ "$(plain "$work/out")" != "$out" ]; then
    fail "$name: printed"
    plain "$work/out" | sed 's/^/    | /'
    echo "  not"
    printf '%s\n' "$out" | sed 's/^/    | /'
  fi
}
said() {  # name, expected stderr
  [ "$(plain "$work/err")" = "$2" ] || fail "$1: said '$(plain "$work/err")', not '$2'"
}

cp "$examples/RATING.TXT" RATING.TXT

step "check of the hand-made file" 1 'RATING.TXT:5: warning: the opponent'"'"'s rating 2000 is not "Karin Sand"'"'"'s present rating 2150 (line 20).
RATING.TXT:17: warning: the opponent'"'"'s rating 1980 is not "Lars Holm"'"'"'s present rating 1800 (line 26).
RATING.TXT: 7 players, 18 game lines; 2 findings.' check
step "import before mending" 1 'RATING.TXT:5: warning: the opponent'"'"'s rating 2000 is not "Karin Sand"'"'"'s present rating 2150 (line 20).
RATING.TXT:17: warning: the opponent'"'"'s rating 1980 is not "Lars Holm"'"'"'s present rating 1800 (line 26).' import
said "import before mending" "RATING.TXT: the check finds what must be mended first; nothing is written."
[ -e CLUB.TXT ] && fail "import before mending wrote CLUB.TXT"

# The officer mends the two ratings by hand.
sed -i 's/^0 2000 Karin Sand/0 2150 Karin Sand/; s/^1 1980 Lars Holm/1 1800 Lars Holm/' RATING.TXT
cp RATING.TXT "$work/mended"
step "check of the mended file" 0 "RATING.TXT: 7 players, 18 game lines; nothing found." check
step "import" 0 "Wrote CLUB.TXT: 7 players, and GAMES.TXT: 9 games." import
[ "$(plain CLUB.TXT)" = "1850 Anna Berg
1900 Erik Dahl
2210 Per Strand
2150 Karin Sand
1800 Lars Holm
1720 Olof Nyman
2040 Maja Lind" ] || fail "CLUB.TXT after import: $(plain CLUB.TXT)"
cmp -s RATING.TXT "$work/mended" || fail "import changed RATING.TXT"

step "a game by names" 0 "GAMES.TXT:10: 2026-03-05 Olof Nyman 1-0 Maja Lind" \
  game add --date 2026-03-05 olof 1-0 maja
step "a game against a guest" 0 "GAMES.TXT:11: Anna Berg x-x 2105 Jan Gast" \
  game add "anna b" x-x "2105 Jan Gast"
step "an unknown name" 1 "" game add nobody 1-0 anna
said "an unknown name" "kvalmark-cli: \"nobody\" is not a member of the club (CLUB.TXT); a player from outside it is written as his rating and name."
step "no result" 1 "" game add anna 1:0 erik
said "no result" "kvalmark-cli: no result (1-0, 0-1 or x-x)."
step "a wrong command line" 2 "" game frob
step "a game corrected" 0 "GAMES.TXT:11: Anna Berg 0-1 2105 Jan Gast" \
  game edit 11 anna 0-1 "2105 Jan Gast"
step "one player's games" 0 "GAMES.TXT:8: Karin Sand x-x Maja Lind
GAMES.TXT:10: 2026-03-05 Olof Nyman 1-0 Maja Lind" game list maja
step "a new member" 0 "CLUB.TXT:8: 1650 Åsa Öberg" player add "Åsa Öberg" 1650
step "her game" 0 "GAMES.TXT:12: Åsa Öberg 1-0 Olof Nyman" game add åsa 1-0 olof
step "a name twice" 1 "" player add "ÅSA  öberg" 1600
said "a name twice" 'CLUB.TXT:8: "ÅSA  öberg" is, case and blanks aside, the name of "Åsa Öberg" already.'

step "write" 0 "RATING.TXT written: 8 players, 12 games." write
[ -e RATING.BAK ] && fail "a RATING.TXT of the writer's own form was kept as RATING.BAK"
step "rate" 0 "RATING.TXT is up to date: 8 players, 12 games.
Wrote 8 players to RESULTAT.TXT." rate
# The result is the calculation's on the written file, run without a command.
mkdir alone && cp RATING.TXT alone/ && (cd alone && run >/dev/null 2>&1)
cmp -s RESULTAT.TXT alone/RESULTAT.TXT || fail "rate gave another result than a plain run"

step "export" 0 "Wrote list.html: 8 players.
Wrote list.csv: 8 players." export --html list.html --csv list.csv
grep -q "<td>Åsa Öberg</td><td>1&ndash;0</td><td>Olof Nyman</td>" list.html ||
  fail "the page lacks her game"
[ "$(head -c 3 list.csv | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the CSV has no byte-order mark"

step "the next period" 0 "Kept the period's files in spring; 8 players in the next period, with no games yet." \
  new-period spring
for f in CLUB.TXT GAMES.TXT RATING.TXT RESULTAT.TXT; do
  [ -e "spring/$f" ] || fail "spring/$f missing"
done
[ -e RESULTAT.TXT ] && fail "RESULTAT.TXT was not moved into the period's folder"
[ -s GAMES.TXT ] && fail "GAMES.TXT is not empty"
# Each member's new rating is the one the result shows for him.
while read -r rating name; do
  line=$(plain spring/RESULTAT.TXT | grep -E "^ +$name +-?[0-9]+ \(" | head -1)
  shown=$(sed -E 's/.* (-?[0-9]+) \(.*/\1/' <<<"$line")
  [ "$shown" = "$rating" ] || fail "$name: $rating in CLUB.TXT, $shown in the result"
done < <(plain CLUB.TXT)
step "a period without games" 1 "" new-period
said "a period without games" "GAMES.TXT: it holds no game; a period needs its games before it ends."

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "The officer's period went as it should."
