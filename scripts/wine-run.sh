#!/bin/sh
# wine-run.sh PROGRAM [ARGUMENTS...]   runs a Windows program under Wine
# wine-run.sh --hold FOLDER            keeps the Wine server of FOLDER's prefix up
# wine-run.sh --release FOLDER         stops it
#
# Without a display, in a Wine prefix of its own in the program's folder (the
# Windows build folder), made on first use. A Wine server that ends after its
# idle time just as the next program connects makes that program fail, so a
# test run holds one server up from start to end.
set -eu

prepare_prefix() {
  export WINEPREFIX="${WINEPREFIX:-$1/wineprefix}"
  export WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  ready="$WINEPREFIX/.ready"
  [ -f "$ready" ] && return
  # Parallel tests may start together; one makes the prefix.
  mkdir -p "$WINEPREFIX"
  flock "$WINEPREFIX/.lock" sh -c \
    '[ -f "$1" ] || { wineboot -i >/dev/null 2>&1 && touch "$1"; }' sh "$ready"
}

case "$1" in
  --hold)
    prepare_prefix "$(cd "$2" && pwd)"
    # A server already up would end after its usual idle time: let it end.
    wineserver -w
    # The server and the system's own processes that the first program
    # starts go on in the background: none may keep a test's output open.
    wineserver -p30 </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    exit 0
    ;;
  --release)
    prepare_prefix "$(cd "$2" && pwd)"
    # None left is as good as one stopped.
    wineserver -k 2>/dev/null || true
    exit 0
    ;;
esac
program=$1
shift
prepare_prefix "$(cd "$(dirname "$program")" && pwd)"
exec wine "$program" "$@"
