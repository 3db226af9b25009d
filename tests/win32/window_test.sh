#!/bin/bash
# The zip's Kvalmark.exe under Wine on the X desktop that tests/ui/desktop.sh
# started, with Windows set to DPI: its manifest as Wine reads it, the windows
# where their layouts put them, the fonts the program chose, and every way of
# working them.
#   window_test.sh DPI ZIP CAPTION READ_WINDOWS.EXE NATIVE_CLI SOURCE_DIR PREFIX_DIR PICTURES
# PICTURES is the folder of the pictures as the program's resources hold them.
set -u
dpi=$1 zip=$2 caption=$3 reader=$4 native_cli=$5 source=$6 root=$7 pictures=$8
. "$(dirname "$0")/../support/poll.sh"
failures=0
fail() { echo "FAIL ($dpi dpi): $*"; failures=$((failures + 1)); }

. "$(dirname "$0")/wine_session.sh"

work=$(mktemp -d)
report="$work/report.txt"
export KVALMARK_WINDOW_REPORT="$(winepath -w "$report" 2>/dev/null)"
program=""

# Waits until the visible window CAPTION is there (or, with "gone", is not).
wait_for() {  # caption [gone]
  if [ "${2:-}" = gone ]; then wait_until 10000 hidden "$1"; else wait_until 10000 visible "$1"; fi
}
# What must not happen is polled for as long as a key takes to do something.
stays() { holds_for 300 "$@"; }
no_result_in() { [ ! -e "$1/RESULTAT.TXT" ]; }
# The zip's program, named as a user may have it, in capitals: the error
# box's caption comes from the file's name.
unzip -p "$zip" Kvalmark.exe >"$work/KVALMARK.EXE" || fail "no Kvalmark.exe in $zip"
exe="$work/KVALMARK.EXE"
start() {  # folder [Wine's log]
  (cd "$1" && WINEDEBUG=${2:++actctx} exec wine "$exe") >/dev/null 2>"${2:-/dev/null}" &
  program=$!
  wait_for "$caption" || fail "the main window did not open"
}
running() { kill -0 "$program" 2>/dev/null; }
ended() { ! running; }
# The exit code of the program, which must have ended.
ended_with() {  # code what
  wait_until 5000 ended
  if running; then
    fail "$2: the program is still running"
    kill "$program"
  fi
  wait "$program"
  local code=$?
  [ "$code" -eq "$1" ] || fail "$2: exit code $code, not $1"
}
still_running() {  # what
  stays running && visible "$caption" || fail "$1: the main window closed"
}
shot_prefix=windows
centred() {  # caption: where it is against the centre of the 1280 x 1024 screen
  read -r left top width height <<<"$(read_windows place "$1")"
  local want_left=$(( (1280 - width) / 2 )) want_top=$(( (1024 - height) / 2 ))
  [ "$left $top" = "$want_left $want_top" ] ||
    fail "$1 at ($left, $top), centred would be ($want_left, $want_top) for $width x $height"
}

# --- The manifest as Wine read it, and the common controls it brought -----
mkdir "$work/empty"
start "$work/empty" "$work/actctx.log"
# Wine runs on where Windows would refuse to start the program.
grep -i "failed to parse\|err:actctx\|fixme:actctx" "$work/actctx.log" &&
  fail "Wine could not read the manifest"
grep -q "Microsoft.Windows.Common-Controls" "$work/actctx.log" ||
  fail "Wine's log names no common-controls dependency"
comctl32=$(sed -n 's/^comctl32 //p' "$report" | tr -d '\r' | head -1)
echo "loaded $comctl32"
# Version 6 lives in the side-by-side store, version 5 in system32.
grep -qi '\\winsxs\\[^\\]*common-controls[^\\]*_6\.0\.[^\\]*\\comctl32\.dll$' <<<"$comctl32" ||
  fail "the program loaded '$comctl32', not common controls 6"

# --- The windows as stored, and their fonts -------------------------------
read_windows layout "$dpi" || fail "windows differ from their layouts"
# The logo as drawn for the resolution, pixel for pixel: drawn anew for 96 and
# 144, never enlarged by 0.8 or 1.2.
logo_at() {  # dpi
  local drawing
  case $1 in 96) drawing=logo-96 ;; 120) drawing=logo ;; 144) drawing=logo-144 ;; esac
  read_windows picture Image1 "$(winepath -w "$pictures/$drawing.bmp" 2>/dev/null)" 1
}
until_holds logo_at "$dpi" || fail "the logo is not its drawing for $dpi dpi"
shot main
# The menu as the program file holds it: mnemonics, and Alt+X at Exit's right.
menu=$(read_windows menu "$(winepath -w "$exe" 2>/dev/null)") || fail "the menu cannot be read"
expected_menu=$'&File\n  E&xit | Alt+X\n&Help\n  &Help\n  &About...\nkey Alt+X gives ExitItem'
[ "$menu" = "$expected_menu" ] || fail "the menu is: $menu"

# --- Enter does nothing at first; a failing run shows its box and goes on ---
keys "$caption" Return
still_running "Enter at start"
no_result_in "$work/empty" || fail "Enter at start ran the calculation"
for attempt in 1 2; do
  keys "$caption" Tab Return
  wait_for Kvalmark || { fail "no error box, attempt $attempt"; break; }
  box=$(read_windows box Kvalmark)
  for line in "icon" "Static File not found." "Button OK" "owner $caption"; do
    grep -qxF "$line" <<<"$box" || fail "error box lacks '$line': $box"
  done
  [ $attempt -eq 1 ] && shot error-box
  keys Kvalmark Return
  wait_for Kvalmark gone || fail "the error box stayed open"
  still_running "after the error box"
done

# --- Help and About: centred, Escape does nothing, each way of closing -----
for dialog in "Help h" "About... a"; do
  set -- $dialog
  keys "$caption" alt+h "$2"
  wait_for "$1" || { fail "Alt+H $2 did not open $1"; continue; }
  centred "$1"
  shot "$(tr -d . <<<"$1" | tr A-Z a-z)"
  keys "$1" Escape
  stays visible "$1" || fail "Escape closed $1"
  keys "$caption" Return  # the main window takes no keys meanwhile
  stays no_result_in "$work/empty" || fail "the main window took Enter under $1"
  keys "$1" Return
  wait_for "$1" gone || fail "Enter did not close $1"
done
keys "$caption" alt+h h
wait_for Help && keys Help space && wait_for Help gone || fail "Space did not close Help"
keys "$caption" alt+h a
wait_for About... && keys About... alt+F4 && wait_for About... gone || fail "Alt+F4 did not close About"
still_running "after the dialogs"
# Moved once, it opens where it was left.
keys "$caption" alt+h h
wait_for Help
first_place=$(read_windows place Help)
xdotool windowmove "$(xdotool search --onlyvisible --name '^Help$' | head -1)" 40 50
moved() { [ "$(read_windows place Help)" != "$first_place" ]; }
wait_until 10000 moved || fail "Help did not move"
read -r moved_left moved_top _ <<<"$(read_windows place Help)"
keys Help Return
wait_for Help gone || fail "Enter did not close Help"
keys "$caption" alt+h h
wait_for Help
read -r again_left again_top _ <<<"$(read_windows place Help)"
[ "$again_left $again_top" = "$moved_left $moved_top" ] ||
  fail "Help reopened at ($again_left, $again_top), left at ($moved_left, $moved_top)"
keys Help Return
wait_for Help gone || fail "Enter did not close Help"
read_windows fonts "$dpi" "$report" || fail "fonts differ from their layouts"

# --- A monitor of another resolution ----------------------------------------
other=$([ "$dpi" -eq 144 ] && echo 96 || echo 144)
read_windows resolution "$other"
until_holds read_windows main "$other" || fail "the main window did not scale to $other dpi"
until_holds logo_at "$other" || fail "the logo is not its drawing for $other dpi"
read_windows fonts "$other" "$report" >/dev/null || fail "fonts did not follow to $other dpi"

# --- The button runs the calculation: the Linux build's result, exit 0 ------
cp "$source/examples/RATING.TXT" "$work/empty/"
keys "$caption" Return  # the focus came back to the button
ended_with 0 "a successful run"
(cd "$work/empty" && mkdir native && cp RATING.TXT native/ && cd native && "$native_cli" -q)
cmp -s "$work/empty/RESULTAT.TXT" "$work/empty/native/RESULTAT.TXT" ||
  fail "the example's RESULTAT.TXT differs from the Linux build's"
for seed in club.txt worked-ranking.txt; do
  mkdir -p "$work/$seed/native"
  cp "$source/tests/fuzz-seeds/$seed" "$work/$seed/RATING.TXT"
  cp "$source/tests/fuzz-seeds/$seed" "$work/$seed/native/RATING.TXT"
  start "$work/$seed"
  keys "$caption" Tab space
  ended_with 0 "$seed"
  (cd "$work/$seed/native" && "$native_cli" -q)
  cmp -s "$work/$seed/RESULTAT.TXT" "$work/$seed/native/RESULTAT.TXT" ||
    fail "$seed: RESULTAT.TXT differs from the Linux build's"
done

# --- The tool bar painted whole at every size ------------------------------
# Widened and then maximised, the tool bar on the screen is what the same
# window shows when it is freshly shown at that size: minimised and restored,
# which paints it from nothing.
mkdir "$work/exits"
start "$work/exits"
window=$(xdotool search --onlyvisible --name "^$caption\$" | head -1)
read -r _ _ start_width _ <<<"$(read_windows place "$caption")"
panel() { read_windows pixels SpeedPanel; }
last_panel=""
panel_settled() {
  local now
  now=$(panel)
  [ -n "$now" ] && [ "$now" = "$last_panel" ] && return 0
  last_panel=$now
  return 1
}
steady() {  # the panel's pixels, once two looks agree
  last_panel=""
  wait_until 2000 panel_settled && echo "$last_panel"
}
width_is() { read -r _ _ w _ <<<"$(read_windows place "$caption")"; [ "$w" = "$1" ]; }
maximised() { read -r _ _ w _ <<<"$(read_windows place "$caption")"; [ "${w:-0}" -ge 1280 ]; }
# What the window manager says of the window, for a failure's message.
window_manager_state() {
  xprop -id "$window" _NET_WM_STATE 2>&1 | tr '\n' ' '
  xprop -root _NET_SUPPORTING_WM_CHECK 2>&1 | tr '\n' ' '
}
for size in widened maximised; do
  if [ $size = widened ]; then
    read_windows resize $((start_width + 225))
    wait_until 10000 width_is $((start_width + 225)) || fail "the window was not widened"
  else
    # On a busy machine the request has once gone unanswered; asking again
    # is harmless to a maximised window.
    for _ in 1 2 3; do
      read_windows show maximised
      wait_until 5000 maximised && break
    done
    maximised || fail "the window was not maximised: $(read_windows place "$caption"), $(window_manager_state)"
  fi
  after=$(steady)
  xdotool windowminimize --sync "$window"
  xdotool windowactivate --sync "$window"
  wait_until 5000 active "$window"
  fresh=$(steady)
  [ -n "$after" ] && [ "$after" = "$fresh" ] ||
    fail "the tool bar $size shows $after, freshly shown $fresh"
  shot "toolbar-$size"
done
keys "$caption" alt+x
ended_with 0 "Alt+X after resizing"

# --- Every way out ends the program with 0, touching no file ---------------
start "$work/exits"; keys "$caption" alt+x; ended_with 0 "Alt+X"
start "$work/exits"; keys "$caption" alt+f x; ended_with 0 "File, Exit"
start "$work/exits"; keys "$caption" alt+F4; ended_with 0 "Alt+F4"
start "$work/exits"
read -r left top width height <<<"$(read_windows control ExitBtn)"
xdotool mousemove $((left + width / 2)) $((top + height / 2))
tooltip_is() { [ "$(read_windows tooltip)" = "$1" ]; }
wait_until 10000 tooltip_is Exit || fail "the exit button's tooltip is '$(read_windows tooltip)'"
shot tooltip
xdotool click 1
ended_with 0 "the exit button"
start "$work/exits"
# The window manager's close box, at the right end of the title bar it draws.
window=$(xdotool search --onlyvisible --name "^$caption\$" | head -1)
x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
width=$(xwininfo -id "$window" | sed -n 's/.*Width: *//p')
read -r _ right top _ <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' | sed 's/.*= //')"
xdotool mousemove $((x + width + right - 10)) $((y - top / 2)) click 1
ended_with 0 "the close box"
[ -z "$(ls "$work/exits")" ] || fail "a way out left files: $(ls "$work/exits")"

rm -rf "$work"
[ $failures -eq 0 ] && echo "window program at $dpi dpi ok"
[ $failures -eq 0 ]
