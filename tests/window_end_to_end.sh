#!/bin/bash
# The real window program on an X desktop at 144 dpi: its window carries the
# class its desktop entry names, and Tab then Enter writes the result, byte for
# byte as the command-line twin does, and ends the process with 0.
set -u
gui="$1"; cli="$2"; examples="$3"; title="$4"; desktop_entry="$5"
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
command -v xdotool >/dev/null && command -v xprop >/dev/null || { echo "needs xdotool and xprop"; exit 1; }
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[ -n "$wm_class" ] || fail "desktop entry without StartupWMClass"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/gui" "$work/cli"
cp "$examples/RATING.TXT" "$work/gui/"
cp "$examples/RATING.TXT" "$work/cli/"
(cd "$work/cli" && "$cli" >/dev/null) || fail "cli run"

# Inside the X server: start the program, press Tab and Enter in its window
# once it is mapped, and wait for the program to end.
cat > "$work/inner.sh" <<'INNER'
gui="$1"; wm_class="$2"; title="$3"
source "$4"
"$gui" & pid=$!
id=""
mapped() { id=$(xdotool search --name "$title" 2>/dev/null | head -1); [ -n "$id" ]; }
ended() { ! kill -0 $pid 2>/dev/null; }
wait_until 10000 mapped
# A dock pairs the window with its launcher by its class, WM_CLASS's second part.
class=$(xprop -id "$id" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
[ "$class" = "$wm_class" ] || { kill $pid; exit 98; }
# Again if the keys got lost on a busy machine: Tab only cycles back to the
# button, the one control that takes the focus.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$id" key Tab key Return 2>/dev/null
  wait_until 5000 ended && break
done
if ! ended; then kill $pid; exit 99; fi
wait $pid
INNER

cd "$work/gui"
bash "$here/ui/desktop.sh" 144 bash "$work/inner.sh" "$gui" "$wm_class" "$title" \
  "$here/support/poll.sh" 2>/dev/null
code=$?
[ $code -ne 98 ] || fail "no window of class $wm_class"
[ $code -eq 0 ] || fail "window program exits $code"
cmp "$work/gui/RESULTAT.TXT" "$work/cli/RESULTAT.TXT" || fail "result differs from kvalmark-cli"
echo "window end to end ok"
