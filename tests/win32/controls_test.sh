#!/bin/bash
# The test-only layout of every kind of control beyond the program's own
# (tests/layouts/Controls.ui) under Wine on the X desktop that
# tests/ui/desktop.sh started, with Windows set to DPI, read from another
# process: each control's place, size, text and columns, the tab order,
# anchored controls after a resize, and the named keys of its menu.
#   controls_test.sh DPI SHOW_CONTROLS.EXE READ_WINDOWS.EXE PREFIX_DIR
set -u
dpi=$1 exe=$2 reader=$3 root=$4
. "$(dirname "$0")/../support/poll.sh"
. "$(dirname "$0")/wine_session.sh"
failures=0
fail() { echo "FAIL ($dpi dpi): $*"; failures=$((failures + 1)); }
caption=Controls

work=$(mktemp -d)
shot_prefix=controls
wine "$exe" >/dev/null 2>&1 &
program=$!
wait_until 20000 visible "$caption" || fail "the window did not open"

until_holds read_windows controls "$dpi" stored || fail "the controls differ from their layout"
shot stored
# Tab by the keys, from the edit box through the combo boxes to the button,
# whose focus shows no blinking caret for the looks below.
window=$(xdotool search --onlyvisible --name "^$caption\$" | head -1)
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
xdotool windowactivate --sync "$window" 2>/dev/null
wait_until 5000 active || fail "the window did not become active"
xdotool key --clearmodifiers Tab Tab Tab
focused() { [ "$(read_windows focus "$caption")" = AddButton ]; }
wait_until 5000 focused || fail "three Tabs from the edit box gave the focus to $(read_windows focus "$caption")"
read -r _ _ width height <<<"$(read_windows place "$caption")"
read_windows resize-window "$caption" $((width + 150)) $((height + 90))
grown() { read -r _ _ w _ <<<"$(read_windows place "$caption")"; [ "$w" = $((width + 150)) ]; }
wait_until 10000 grown || fail "the window was not resized"
until_holds read_windows controls "$dpi" resized || fail "anchored controls did not follow the resize"
# Painted whole where the controls went: as the same window shows itself
# painted anew at that size.
last_client=""
client_settled() {
  local now
  now=$(read_windows client-pixels "$caption")
  [ -n "$now" ] && [ "$now" = "$last_client" ] && return 0
  last_client=$now
  return 1
}
steady() {  # the client area's pixels, once two looks agree
  last_client=""
  wait_until 2000 client_settled && echo "$last_client"
}
resized=$(steady)
shot resized
read_windows repaint "$caption"
fresh=$(steady)
[ -n "$resized" ] && [ "$resized" = "$fresh" ] ||
  fail "resized, the window shows $resized, freshly shown $fresh"

# Each named key works its menu item, which shows its name in the caption.
for pair in "Delete DeleteItem" "F2 RenameItem" "ctrl+z UndoItem"; do
  set -- $pair
  xdotool windowactivate --sync "$window" 2>/dev/null
  wait_until 5000 active
  xdotool key --clearmodifiers "$1"
  wait_until 10000 visible "$caption: $2" || fail "$1 did not work $2"
done

kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
rm -rf "$work"
[ $failures -eq 0 ] && echo "controls at $dpi dpi ok"
[ $failures -eq 0 ]
