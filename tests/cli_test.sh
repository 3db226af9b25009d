#!/bin/bash
# The command-line twin: output, exit codes and messages.
# Usage: bash cli_test.sh PROGRAM EXAMPLES EXPECTED
set -u
cli="$1"
# CLI_RUNNER, when set, runs the program (Wine for a Windows build).
if [ -n "${CLI_RUNNER:-}" ]; then
  program="$1"
  cli=run_cli
  run_cli() { $CLI_RUNNER "$program" "$@"; }
fi
# Cases of Unix devices, signals and limits, which a Windows build has not.
on_unix() { [ -z "${CLI_RUNNER:-}" ]; }
examples="$2"
expected="$3"
release="$4"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

# Every start of the program goes through here.
run() { "$cli" "$@"; }
source "$(dirname "$0")/support/poll.sh"

# A fresh directory for each case.
fresh() {
  rm -rf "$work/case"
  mkdir "$work/case"
  cd "$work/case" || exit 1
}

# Compares a captured stream with what was expected, byte for byte.
same() {  # what, expected text, file
  if ! printf '%s' "$2" | cmp -s - "$3"; then
    fail "$1: expected"
    printf '%s' "$2" | sed 's/^/    | /'
    echo "  got"
    sed 's/^/    | /' "$3"
  fi
}

# On Windows every line the program writes ends in CR LF, redirected too:
# checked here, then the CRs go, and the words are those of Linux.
windows_lines() {  # what, file
  on_unix && return
  local bad
  bad=$(od -An -v -tx1 "$2" | tr -s ' \n' '\n\n' | grep -v '^$' |
    awk '(prev == "0d") != ($1 == "0a") { n++ } { prev = $1 } END { print n + (prev != "" && prev != "0a") }')
  [ "$bad" -eq 0 ] || fail "$1: $bad line ends not CR LF: $(od -c "$2" | head -3)"
  tr -d '\r' <"$2" >"$2.lf" && mv "$2.lf" "$2"
}

# Runs the program with the arguments and checks the exit status and both
# streams: check NAME STATUS STDOUT STDERR [ARG...]
check() {
  local name="$1" status="$2" out="$3" err="$4"
  shift 4
  run "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq "$status" ] || fail "$name: exit status $code, not $status"
  windows_lines "$name: stdout" "$work/out"
  windows_lines "$name: stderr" "$work/err"
  same "$name: stdout" "$out" "$work/out"
  same "$name: stderr" "$err" "$work/err"
}

nl=$'\n'
# Sets the variable to a printf format's text as lines: nothing, or each
# line ended by LF.
as_lines() {  # variable, format
  if [ -n "$2" ]; then
    # shellcheck disable=SC2059  # the text is a printf format
    printf -v "$1" "$2\n"
  else
    printf -v "$1" ''
  fi
}
wrote7="Wrote 7 players to RESULTAT.TXT.$nl"
lf_hint="kvalmark-cli: RATING.TXT: its lines end in LF only, which this format does not read as \
line ends; convert it with: unix2dos RATING.TXT (or: sed -i 's/\$/\\r/' RATING.TXT)$nl"
# Windows has neither; Windows PowerShell is on every Windows 10 and 11.
on_unix || lf_hint="kvalmark-cli: RATING.TXT: its lines end in LF only, which this format does not \
read as line ends; convert it with: powershell -Command \"(Get-Content RATING.TXT) | Set-Content \
RATING.TXT\"$nl"

# ---- the run: one case a line -------------------------------------------
# name | rating file: its name and its bytes as a printf format ("-" none,
# "example" the example) | arguments | exit status | stdout | stderr, both
# as printf formats
while IFS='|' read -r name file bytes args status out err; do
  [ -z "$name" ] && continue
  fresh
  # shellcheck disable=SC2059  # the bytes are a printf format
  case "$file" in
    -) ;;
    example) cp "$examples/RATING.TXT" RATING.TXT ;;
    *) printf "$bytes" >"$file" ;;
  esac
  as_lines out "$out"
  as_lines err "$err"
  # shellcheck disable=SC2086  # the arguments split at blanks
  check "$name" "$status" "$out" "$err" $args
done <<'EOF'
no rating file|-|||1||kvalmark-cli: RATING.TXT: File not found.
an invalid opponent rating|RATING.TXT|P\r\n1500\r\n1 15x0\r\n#\r\n||1||RATING.TXT:3: Invalid numeric input.
the name of a case variant|rating.txt|P\r\n1500\r\n1 15x0\r\n#\r\n||1||rating.txt:3: Invalid numeric input.
the end inside a player|RATING.TXT|P\r\n1500\r\n1 1400\r\n||1||RATING.TXT:4: Read beyond end of file.
a warning before the error|RATING.TXT|P\r\n1500\r\n1\r\n#\r\n||1||RATING.TXT:3: warning: game line without an opponent rating; the first word of line 4 was read as the opponent's rating\nRATING.TXT:4: Invalid numeric input.
every other warning|RATING.TXT|\357\273\277P\r\n1500\r\n1\r\n1400\r\n# Q\r\n1600\r\n#\r\n\032junk||0|Wrote 2 players to RESULTAT.TXT.|RATING.TXT:1: warning: a byte-order mark (EF BB BF) became part of the first name\nRATING.TXT:3: warning: game line without an opponent rating; the first word of line 4 was read as the opponent's rating\nRATING.TXT:5: warning: text after "#" on this line became the next player's name\nRATING.TXT:8: warning: data after the Ctrl-Z on this line was ignored
-q keeps the warnings back|RATING.TXT|\357\273\277P\r\n1500\r\n# Q\r\n1600\r\n#\r\n|-q|0|Wrote 2 players to RESULTAT.TXT.|
--quiet keeps them back, not the error|RATING.TXT|P\r\n1500\r\n1\r\n#\r\n|--quiet|1||RATING.TXT:4: Invalid numeric input.
-- ends the options|example||--|0|Wrote 7 players to RESULTAT.TXT.|
an option after -- is an operand|example||-- --help|2||kvalmark-cli: extra operand '--help'\nTry 'kvalmark-cli --help' for more information.
an operand|example||RATING.TXT|2||kvalmark-cli: extra operand 'RATING.TXT'\nTry 'kvalmark-cli --help' for more information.
an unknown long option|example||--frob|2||kvalmark-cli: unrecognized option '--frob'\nTry 'kvalmark-cli --help' for more information.
an unknown short option|example||-qz|2||kvalmark-cli: invalid option -- 'z'\nTry 'kvalmark-cli --help' for more information.
an argument to an option without one|example||--quiet=yes|2||kvalmark-cli: option '--quiet' doesn't allow an argument\nTry 'kvalmark-cli --help' for more information.
an ambiguous option|example||--=yes|2||kvalmark-cli: option '--=yes' is ambiguous; possibilities: '--quiet' '--help' '--version'\nTry 'kvalmark-cli --help' for more information.
EOF
# Cases whose expected text holds a "|" or a backslash of its own.
fresh
printf 'A\n1500\n1 1400\n#\n' >RATING.TXT
check "lines ending in LF only" 1 "" "RATING.TXT:1: Read beyond end of file.$nl$lf_hint"
check "the LF hint with -q" 1 "" "RATING.TXT:1: Read beyond end of file.$nl$lf_hint" -q
printf 'A\r\n1500\r\n1 1400\r\n' >RATING.TXT
check "no LF hint for CR LF lines" 1 "" "RATING.TXT:4: Read beyond end of file.$nl"

# ---- the files on the disk ----------------------------------------------
fresh
cp "$examples/RATING.TXT" RATING.TXT
check "the example" 0 "$wrote7" ""
cmp -s RESULTAT.TXT "$expected" || fail "the example's result differs"

fresh
cp "$examples/RATING.TXT" RATING.TXT
echo "old" >RESULTAT.TXT
chmod 444 RESULTAT.TXT
check "a read-only result file" 1 "" "kvalmark-cli: RESULTAT.TXT: File access denied.$nl"
[ "$(cat RESULTAT.TXT)" = "old" ] || fail "the read-only result file was changed"

if on_unix; then
fresh
cp "$examples/RATING.TXT" RATING.TXT
ln -s /dev/full RESULTAT.TXT
check "the system's words after a code without its own" 1 "" \
  "kvalmark-cli: RESULTAT.TXT: I/O error 112 (No space left on device).$nl"

# After code 32, who keeps the file: words a user can act on.
fresh
cp "$examples/RATING.TXT" RATING.TXT
ln -s RATING.TXT RESULTAT.TXT
check "a result linked to the rating file" 1 "" \
  "kvalmark-cli: RESULTAT.TXT: I/O error 32 (RESULTAT.TXT is the same file as RATING.TXT).$nl"
cmp -s RATING.TXT "$examples/RATING.TXT" || fail "the linked rating file was changed"
rm RESULTAT.TXT
echo "old" >RESULTAT.TXT
flock RESULTAT.TXT "$cli" >"$work/out" 2>"$work/err"
same "a result another program locks: stderr" \
  "kvalmark-cli: RESULTAT.TXT: I/O error 32 (the file is in use by another program).$nl" "$work/err"
[ "$(cat RESULTAT.TXT)" = "old" ] || fail "the locked result file was changed"

# Whatever the names lead to, a run ends soon and within its memory.
fresh
ln -s /dev/zero RATING.TXT
check "/dev/zero as the rating file" 1 "" "kvalmark-cli: RATING.TXT: File access denied.$nl"
[ -e RESULTAT.TXT ] && fail "a refused rating file left a result file"
fresh
# Four times the cap, so that even a run without it would end.
truncate -s 4G RATING.TXT
timeout 60 "$cli" >"$work/out" 2>"$work/err"
code=$?
[ $code -eq 1 ] || fail "a sparse 4 GiB rating file: exit status $code, not 1"
same "a sparse 4 GiB rating file: stderr" "kvalmark-cli: Out of memory.$nl" "$work/err"

# Another user's link in a folder others may write is not followed.
if [ "$(id -u)" -eq 0 ]; then
  fresh
  chown nobody . && chmod 1777 .
  cp "$examples/RATING.TXT" RATING.TXT && chmod 644 RATING.TXT
  echo "precious" >precious.txt && chmod 666 precious.txt
  setpriv --reuid=daemon --regid=daemon --clear-groups ln -s precious.txt RESULTAT.TXT
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$cli" >"$work/out" 2>"$work/err"
  same "another user's link: stderr" "kvalmark-cli: RESULTAT.TXT: File access denied.$nl" \
    "$work/err"
  [ "$(cat precious.txt)" = "precious" ] || fail "another user's link was followed"
  rm RESULTAT.TXT
  ln -s precious.txt RESULTAT.TXT && chown -h nobody RESULTAT.TXT && chown nobody precious.txt
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$cli" >"$work/out" 2>"$work/err"
  cmp -s precious.txt "$expected" || fail "the user's own link was not followed"
fi
fi

fresh
awk 'BEGIN { for (i = 0; i <= 100000; i++) printf "p%d\r\n1000\r\n#\r\n", i }' >RATING.TXT
check "players beyond the capacity" 0 "Wrote 100000 players to RESULTAT.TXT.$nl" \
  "RATING.TXT:300001: warning: this player and the rest of the file were ignored: at most 100000 players are read$nl"

# ---- help and version ----------------------------------------------------
fresh
version="kvalmark-cli (Kvalmark) $release
Copyright (c) 2026 The Kvalmark developers
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.$nl"
check "--version" 0 "$version" "" --version
check "-V" 0 "$version" "" -V
check "--version before --help" 0 "$version" "" --version --help

run --help >"$work/help" 2>"$work/err"
code=$?
[ $code -eq 0 ] || fail "--help exits $code"
windows_lines "--help" "$work/help"
[ -s "$work/err" ] && fail "--help writes to stderr"
[ "$(head -n 1 "$work/help")" = "Usage: kvalmark-cli [OPTION]..." ] || fail "--help's first line"
grep -q "RATING.TXT" "$work/help" || fail "--help does not name RATING.TXT"
for option in -q --quiet -h --help -V --version; do
  grep -q -- " $option\b" "$work/help" || fail "--help does not show $option"
done
[ "$(tail -n 1 "$work/help")" = "Report faults on the Kvalmark home page: <https://kvalmark.example/>" ] ||
  fail "--help does not end with where to report faults"
help=$(cat "$work/help")$nl
# Help wins wherever it stands, before a later --version, behind an unknown
# option or an operand.
check "-h" 0 "$help" "" -h
check "--help before --version" 0 "$help" "" --help --version
check "--help behind -q" 0 "$help" "" -q --help
check "--help behind an unknown option" 0 "$help" "" --frob --help
check "--help behind an operand" 0 "$help" "" RATING.TXT --help
# "/?" asks for help on Windows, and only there; after "--" it is an operand.
if on_unix; then
  check "/? on Linux" 2 "" "kvalmark-cli: extra operand '/?'${nl}Try 'kvalmark-cli --help' for more information.$nl" "/?"
else
  check "/?" 0 "$help" "" "/?"
  check "/? behind -q and before --version" 0 "$help" "" -q "/?" --version
  check "/? after --" 2 "" "kvalmark-cli: extra operand '/?'${nl}Try 'kvalmark-cli --help' for more information.$nl" -- "/?"
fi

if on_unix; then
# ---- output that does not arrive -----------------------------------------
full="kvalmark-cli: write error: No space left on device$nl"
fresh
cp "$examples/RATING.TXT" RATING.TXT
run >/dev/full 2>"$work/err"
code=$?
[ $code -eq 1 ] || fail "a run into a full stdout exits $code"
same "a run into a full stdout" "$full" "$work/err"
run --help >/dev/full 2>"$work/err"
code=$?
[ $code -eq 1 ] || fail "--help into a full stdout exits $code"
same "--help into a full stdout" "$full" "$work/err"
run --version >&- 2>"$work/err"
code=$?
[ $code -eq 1 ] || fail "--version into a closed stdout exits $code"
same "--version into a closed stdout" "kvalmark-cli: write error: Bad file descriptor$nl" "$work/err"
# Closed standard streams never become the run's files: with a warning to
# print, the result is the same as with all three open.
if on_unix; then
  fresh
  { printf '\357\273\277'; cat "$examples/RATING.TXT"; } >RATING.TXT
  cp RATING.TXT "$work/rating"
  run >/dev/null 2>&1
  mv RESULTAT.TXT "$work/result"
  for closed in '0<&-' '1>&-' '2>&-' '0<&- 1>&- 2>&-'; do
    eval "run $closed"
    cmp -s RESULTAT.TXT "$work/result" || fail "with $closed: the result differs ($(wc -c <RESULTAT.TXT) bytes)"
    cmp -s RATING.TXT "$work/rating" || fail "with $closed: RATING.TXT changed"
    rm -f RESULTAT.TXT
  done
fi
# stderr itself: the warning lost, the run done, the status 1.
printf '\357\273\277P\r\n1500\r\n#\r\n' >RATING.TXT
run >"$work/out" 2>/dev/full
code=$?
[ $code -eq 1 ] || fail "a warning into a full stderr exits $code"
same "a warning into a full stderr: stdout" "Wrote 1 player to RESULTAT.TXT.$nl" "$work/out"
run -q >/dev/null 2>/dev/full || fail "with -q nothing goes to the full stderr"

# ---- signals that would end the program ----------------------------------
fresh
cp "$examples/RATING.TXT" RATING.TXT
# The reader is gone before the summary line is written: it closes its end,
# then says so.
{
  wait_until 10000 test -e "$work/reader-gone"
  run
  echo $? >"$work/status"
} 2>"$work/err" | {
  exec 0<&-
  : >"$work/reader-gone"
}
same "a run into a pipe without reader" "kvalmark-cli: write error: Broken pipe$nl" "$work/err"
[ "$(cat "$work/status")" -eq 1 ] || fail "a run into a pipe without reader exits $(cat "$work/status")"
awk 'BEGIN { for (i = 0; i < 50; i++) printf "player %d\r\n1500\r\n#\r\n", i }' >RATING.TXT
(ulimit -f 1 && run >/dev/null 2>"$work/err")
code=$?
[ $code -eq 1 ] || fail "a result over the file-size limit exits $code"
# The limit falls on a block boundary: the next block is refused outright.
same "a result over the file-size limit" "kvalmark-cli: RESULTAT.TXT: I/O error 223 (File too large).$nl" "$work/err"
[ "$(wc -c <RESULTAT.TXT)" -eq 1024 ] || fail "over the file-size limit the result is not the blocks that fit"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "cli ok"
