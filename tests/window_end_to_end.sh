#!/bin/bash
# The real window program under Xvfb: Tab then Enter writes the result, byte
# for byte as the command-line twin does, and ends the process with 0.
set -u
gui="$1"; cli="$2"; examples="$3"; title="$4"
fail() { echo "FAIL: $*"; exit 1; }
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb-run and xdotool"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/gui" "$work/cli"
cp "$examples/RATING.TXT" "$work/gui/"
cp "$examples/RATING.TXT" "$work/cli/"
(cd "$work/cli" && "$cli" >/dev/null) || fail "cli run"

# Inside the X server: start the program, press Tab and Enter in its window
# once it is mapped, and wait for the program to end.
cat > "$work/inner.sh" <<'INNER'
gui="$1"; title="$2"
QT_QPA_PLATFORM=xcb "$gui" & pid=$!
for _ in $(seq 50); do
  id=$(xdotool search --name "$title" 2>/dev/null | head -1)
  [ -n "$id" ] && break
  sleep 0.2
done
# Again if the keys got lost on a busy machine: Tab only cycles back to the
# button, the one control that takes the focus.
for _ in 1 2 3; do
  sleep 0.5
  [ -n "$id" ] && xdotool windowfocus --sync "$id" key Tab key Return 2>/dev/null
  for _ in $(seq 25); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
  kill -0 $pid 2>/dev/null || break
done
if kill -0 $pid 2>/dev/null; then kill $pid; exit 99; fi
wait $pid
INNER

cd "$work/gui"
xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$gui" "$title" 2>/dev/null
code=$?
[ $code -eq 0 ] || fail "window program exits $code"
cmp "$work/gui/RESULTAT.TXT" "$work/cli/RESULTAT.TXT" || fail "result differs from kvalmark-cli"
echo "window end to end ok"
