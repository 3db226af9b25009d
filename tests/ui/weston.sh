#!/bin/bash
# Runs a command on a Wayland desktop of its own: weston's headless backend,
# drawn in memory by pixman, at an output scale, with its screenshooter open
# to clients (--debug). Weston there takes no input from outside, so the
# command drives the program from inside.
#   weston.sh SCALE COMMAND [ARGUMENT...]
# The command's exit status is the script's; KVALMARK_WESTON_SCALE tells it SCALE.
set -u
scale="$1"; shift
source "$(dirname "$0")/../support/poll.sh"
for tool in weston weston-screenshooter; do
  command -v "$tool" >/dev/null || { echo "weston.sh: needs $tool"; exit 1; }
done

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
compositor=""; command=""
finish() {
  [ -n "$command" ] && kill "$command" 2>/dev/null
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap "exit 143" TERM INT

socket=kvalmark-test
HOME="$work" weston --backend=headless-backend.so --use-pixman --width=1280 --height=1024 \
  --scale="$scale" --debug --idle-time=0 --socket="$socket" --log="$work/weston.log" &
compositor=$!
wait_until 5000 test -S "$XDG_RUNTIME_DIR/$socket" ||
  { echo "weston.sh: weston did not start"; cat "$work/weston.log"; exit 1; }
# The shell's panel is the last thing weston starts; clients are welcome once
# the socket is there, the panel may still be coming: the output is ready
# once two pictures of it in turn are the same.
mkdir "$work/shots"
last_shot=""
output_settled() {
  local shot
  rm -f "$work/shots"/*.png
  (cd "$work/shots" && WAYLAND_DISPLAY="$socket" weston-screenshooter >/dev/null 2>&1) || return 1
  shot=$(cat "$work/shots"/*.png 2>/dev/null | md5sum)
  [ "$shot" = "$last_shot" ] && return 0
  last_shot=$shot
  return 1
}
wait_until 10000 output_settled || echo "weston.sh: the output did not settle"

unset DISPLAY QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING \
  QT_SCALE_FACTOR_ROUNDING_POLICY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE GTK_THEME \
  QT_WAYLAND_DISABLE_WINDOWDECORATION QT_WAYLAND_DECORATION
KVALMARK_WESTON_SCALE="$scale" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$@" </dev/null &
command=$!
wait "$command"
code=$?
command=""
exit $code
