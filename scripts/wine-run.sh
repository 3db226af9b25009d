#!/bin/sh
# Runs a Windows program under Wine without a display, in a Wine prefix of
# its own beside the program (the Windows build folder), made on first use.
set -eu
program=$1
shift
dir=$(cd "$(dirname "$program")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$dir/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
ready="$WINEPREFIX/.ready"
if [ ! -f "$ready" ]; then
  # Parallel tests may start together; one makes the prefix.
  mkdir -p "$WINEPREFIX"
  flock "$WINEPREFIX/.lock" sh -c \
    '[ -f "$1" ] || { wineboot -i >/dev/null 2>&1 && touch "$1"; }' sh "$ready"
fi
exec wine "$program" "$@"
