#!/bin/bash
# Runs a command on an X desktop of its own, as a user's session sets it up:
# an Xvfb server, Xft.dpi in the resource database (from which Qt takes its
# device pixel ratio, Xft.dpi / 96), and openbox as the window manager.
#   desktop.sh DPI COMMAND [ARGUMENT...]
# The command's exit status is the script's; KVALMARK_DESKTOP_DPI tells it DPI.
set -u
dpi="$1"; shift
source "$(dirname "$0")/../support/poll.sh"
for tool in Xvfb xrdb openbox; do
  command -v "$tool" >/dev/null || { echo "desktop.sh: needs $tool"; exit 1; }
done

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
server=""; manager=""; command=""
finish() {
  [ -n "$command" ] && kill "$command" 2>/dev/null
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap "exit 143" TERM INT

# A free display number, written by the server once it accepts clients;
# -noreset keeps the resource database when a client leaves. Where
# KVALMARK_X_DISPLAYS names a range ("270-274"), on a machine whose display
# numbers are shared out, the first free one of those.
server_ready_or_gone() { test -s "$work/display" || ! kill -0 "$server" 2>/dev/null; }
start_server() {
  Xvfb "$@" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  server=$!
  wait_until 5000 server_ready_or_gone && test -s "$work/display"
}
if [ -n "${KVALMARK_X_DISPLAYS:-}" ]; then
  for number in $(seq "${KVALMARK_X_DISPLAYS%-*}" "${KVALMARK_X_DISPLAYS#*-}"); do
    start_server ":$number" && break
    kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=""
  done
else
  start_server
fi
[ -n "$server" ] && test -s "$work/display" ||
  { echo "desktop.sh: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

echo "Xft.dpi: $dpi" | xrdb -nocpp -merge || { echo "desktop.sh: xrdb failed"; exit 1; }
HOME="$work" openbox --startup "touch $work/managed" >"$work/openbox.log" 2>&1 &
manager=$!
wait_until 5000 test -e "$work/managed" || { echo "desktop.sh: openbox did not start"; cat "$work/openbox.log"; exit 1; }

unset WAYLAND_DISPLAY QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING \
  QT_SCALE_FACTOR_ROUNDING_POLICY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE GTK_THEME
# In the background, so that a timeout's signal ends the desktop at once.
KVALMARK_DESKTOP_DPI="$dpi" QT_QPA_PLATFORM=xcb "$@" </dev/null &
command=$!
wait "$command"
code=$?
command=""
exit $code
