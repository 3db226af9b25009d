#!/bin/bash
# The command-line twin: output, exit codes and messages.
set -u
cli="$1"
# CLI_RUNNER, when set, runs the program (Wine for a Windows build).
if [ -n "${CLI_RUNNER:-}" ]; then
  program="$1"
  cli=run_cli
  run_cli() { $CLI_RUNNER "$program" "$@"; }
fi
examples="$2"
expected="$3"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

out=$("$cli" 2>&1); code=$?
[ $code -eq 1 ] || fail "missing RATING.TXT exits $code"
[ "$out" = "kvalmark-cli: File not found." ] || fail "missing file says '$out'"

printf 'P\r\n1500\r\n1 15x0\r\n#\r\n' > RATING.TXT
out=$("$cli" 2>&1 >/dev/null); code=$?
[ $code -eq 1 ] || fail "bad number exits $code"
[ "$out" = "RATING.TXT:3: Invalid numeric input." ] || fail "bad number says '$out'"

cp "$examples/RATING.TXT" RATING.TXT
out=$("$cli"); code=$?
[ $code -eq 0 ] || fail "example exits $code"
[ "$out" = "Wrote 7 players to RESULTAT.TXT." ] || fail "example says '$out'"
cmp RESULTAT.TXT "$expected" || fail "example result differs"

[ "$("$cli" --version)" = "Kvalmark 1.1e" ] || fail "--version"
"$cli" --help | grep -q "RATING.TXT" || fail "--help"
"$cli" --bogus >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown argument"
echo "cli ok"
