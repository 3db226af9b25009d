#!/bin/bash
# The window program started from a terminal: --help and --version answer
# without any display, and a start without one says so in one line and ends
# with status 1 instead of aborting.
#   terminal_test.sh PROGRAM VERSION_TEXT NO_DISPLAY_LINE
set -u
gui="$1"
version_text="$2"
message="$3"
name=$(basename "$gui")
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'Player\r\n1500\r\n#\r\n' >RATING.TXT

# Runs the program with no display at all, then VAR=VALUE... before it and
# the arguments after "--"; leaves code, out and err.
run() {
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do settings+=("$1"); shift; done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${settings[@]}" "$gui" "$@" \
    >out 2>err </dev/null
  code=$?
  out=$(cat out); err=$(cat err)
}

for arg in --help -h; do
  run -- "$arg"
  [ $code -eq 0 ] || fail "$arg exits $code: $err"
  [ "$(head -1 out)" = "Usage: $name [--help] [--version]" ] || fail "$arg: $out"
  grep -q "kvalmark-cli" out || fail "$arg does not point to kvalmark-cli"
  [ -z "$err" ] || fail "$arg writes to stderr: $err"
done
for arg in --version -V; do
  run -- "$arg"
  [ $code -eq 0 ] || fail "$arg exits $code: $err"
  [ "$out" = "$version_text" ] || fail "$arg: $out"
  [ -z "$err" ] || fail "$arg writes to stderr: $err"
done
run -- -platform offscreen --version
[ $code -eq 0 ] && [ "$out" = "$version_text" ] || fail "--version after a Qt option: $code $out"

# No display named: one line, status 1, and the run never happens.
for case in "" "QT_QPA_PLATFORM=xcb" "QT_QPA_PLATFORM=wayland" "DISPLAY=" "-- -- --help"; do
  if [ "${case#--}" != "$case" ]; then run ${case}; else run $case --; fi
  [ $code -eq 1 ] || fail "no display ($case) exits $code: $err"
  [ "$err" = "$message" ] || fail "no display ($case) says: $err"
  [ -z "$out" ] || fail "no display ($case) writes to stdout: $out"
  [ ! -e RESULTAT.TXT ] || fail "no display ($case) ran the calculation"
done

# A display named but not there: Qt says why, and the last line is ours.
run DISPLAY=:4729 --
[ $code -eq 1 ] || fail "unreachable display exits $code: $err"
[ "$(tail -1 err)" = "$message" ] || fail "unreachable display says: $err"

# A platform that needs no display still starts: the window waits for its user.
run QT_QPA_PLATFORM=offscreen timeout 2 --
[ $code -eq 124 ] || fail "offscreen start ends with $code: $err"
echo "window program on a terminal ok"
