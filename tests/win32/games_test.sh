#!/bin/bash
# The zip's Kvalmark games.exe under Wine on the X desktop that
# tests/ui/desktop.sh started, with Windows set to DPI, read from another
# process: its windows where their layouts put them, and a period's games
# entered, corrected, deleted, undone and redone by the keys alone, each
# step's GAMES.TXT held against the same entries through the Linux build's
# kvalmark-cli; the club holds names beyond ASCII in Windows-1252.
#   games_test.sh DPI ZIP READ_WINDOWS.EXE NATIVE_CLI PREFIX_DIR EXAMPLE
# EXAMPLE is a hand-made RATING.TXT with findings, for the import.
set -u
dpi=$1 zip=$2 reader=$3 native_cli=$4 root=$5 example=$6
. "$(dirname "$0")/../support/poll.sh"
failures=0
fail() { echo "FAIL ($dpi dpi): $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/wine_session.sh"

work=$(mktemp -d)
report="$work/report.txt"
export KVALMARK_WINDOW_REPORT="$(winepath -w "$report" 2>/dev/null)"
pages="$work/pages"
export KVALMARK_OPEN_PAGE="$(winepath -w "$pages" 2>/dev/null)"
caption="Kvalmark games"
exe="$work/Kvalmark games.exe"
unzip -p "$zip" "Kvalmark games.exe" >"$exe" || fail "no Kvalmark games.exe in $zip"

# The same club in both folders, "Lena Nyström" and "Åsa Öberg" in
# Windows-1252 as Windows keeps them. (Letters beyond ASCII are not typed:
# a key xdotool maps for them may reach Wine before the new keyboard map.)
folder="$work/club" native="$work/native"
mkdir "$folder" "$native"
for f in "$folder" "$native"; do
  printf '%s\r\n' "1850 Anna Berg" "1900 Erik Dahl" "2210 Per Strand" "2150 Karin Sand" \
    "1800 Lars Holm" "1720 Olof Nyman" "2040 Maja Lind" "1650 Åsa Öberg" "1760 Lena Nyström" |
    iconv -f UTF-8 -t CP1252 >"$f/CLUB.TXT"
done
cli() { (cd "$native" && "$native_cli" "$@") >/dev/null || fail "kvalmark-cli $*"; }

window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
typed() {  # caption text: typed as the keyboard types it
  local window
  window=$(window_of "$1")
  [ -n "$window" ] || return 1
  xdotool windowactivate --sync "$window" 2>/dev/null
  wait_until 5000 active "$window"
  xdotool type --clearmodifiers --delay 30 "$2"
}
shot_prefix=games
games_lines() { tr -cd '\n' <"$folder/GAMES.TXT" 2>/dev/null | wc -c; }
has_games() { [ "$(games_lines)" -eq "$1" ]; }
same_games() { cmp -s "$folder/GAMES.TXT" "$native/GAMES.TXT"; }
# GAMES.TXT as the window left it against the CLI's, once the window has
# saved its count of games.
games_agree() {  # what count
  wait_until 10000 has_games "$2" || fail "$1: GAMES.TXT holds $(games_lines) games, not $2"
  same_games || fail "$1: GAMES.TXT differs from kvalmark-cli's: $(diff <(tr -d '\r' <"$folder/GAMES.TXT" | iconv -f CP1252) <(tr -d '\r' <"$native/GAMES.TXT" | iconv -f CP1252) | tr '\n' ' ')"
}
rows() { read_windows items "$caption" GameList; }
# A message box over the window, captioned as the program: Enter is its Yes.
asked() { [ "$(xdotool search --onlyvisible --name "^$caption\$" | wc -l)" -eq 2 ]; }
row_count_is() { [ "$(rows | wc -l)" -eq "$1" ]; }

(cd "$folder" && exec wine "$exe") >/dev/null 2>&1 &
program=$!
wait_until 20000 visible "$caption" || fail "the main window did not open"

# --- As stored ----------------------------------------------------------------
until_holds read_windows games "$dpi" stored || fail "the windows differ from their layouts"
[ "$(read_windows text "$caption" StatusLine)" = "0 games · RATING.TXT is not written yet" ] ||
  fail "the status line says '$(read_windows text "$caption" StatusLine)'"
[ "$(read_windows focus "$caption")" = DateEdit ] || fail "the focus is not in the date box at start"

# --- Ten games by names, by the keys alone --------------------------------------
# date|white as typed|result key|black as typed|result as the CLI takes it
games=("2026-12-01|olof|1|maja|1-0" "2026-12-01|anna|x|erik|x-x" "2026-12-01|per|0|karin|0-1"
  "2026-12-01|lars|1|lena|1-0" "2026-12-08|maja|x|anna|x-x" "2026-12-08|erik|1|per|1-0"
  "2026-12-08|karin|0|lars|0-1" "2026-12-08|lena|X|olof|x-x" "2026-12-15|anna|1|per|1-0"
  "2026-12-15|olof|x|erik|x-x")
count=0
for game in "${games[@]}"; do
  IFS='|' read -r date white key black result <<<"$game"
  # The date box by its label's mnemonic, its text replaced.
  keys "$caption" alt+d ctrl+a
  typed "$caption" "$date"
  keys "$caption" Tab
  typed "$caption" "$white"
  if [ $count -eq 3 ]; then
    offered() { read_windows text "$caption" WhiteBox | grep -qx dropped; }
    wait_until 5000 offered || fail "typing '$white' offers no names"
    [ "$(read_windows text "$caption" WhiteBox)" = $'lars\ndropped\nLars Holm' ] ||
      fail "typing '$white' offers: $(read_windows text "$caption" WhiteBox | tr '\n' ' ')"
    shot completion
  fi
  keys "$caption" Tab "$key" Tab
  typed "$caption" "$black"
  keys "$caption" Tab Return
  count=$((count + 1))
  cli game add --date "$date" "$white" "$result" "$black"
  games_agree "game $count" $count
done
until_holds row_count_is 10 || fail "the list shows $(rows | wc -l) games after ten"
rows | grep -qxF "4	2026-12-01	Lars Holm	1-0	Lena Nyström" ||
  fail "the list does not show game 4 as Lars Holm 1-0 Lena Nyström: $(rows | sed -n 4p)"
grep -q $'Lena Nystr\xf6m' "$folder/GAMES.TXT" || fail "GAMES.TXT does not hold Lena Nyström in Windows-1252"
shot games
# Del in a box one types in deletes a character there, never a game.
cp "$folder/GAMES.TXT" "$work/before-del"
keys "$caption" alt+d Home Delete
one_deleted() { [ "$(read_windows text "$caption" DateEdit)" = 026-12-15 ]; }
wait_until 5000 one_deleted || fail "Del in the date box left '$(read_windows text "$caption" DateEdit)'"
cmp -s "$folder/GAMES.TXT" "$work/before-del" || fail "Del in the date box deleted a game"

# --- A correction, a deletion, Undo and Redo ---------------------------------------
# Game 3 from the list, by F2, its result changed; Enter keeps the change.
keys "$caption" alt+d shift+Tab Home Down Down F2
shown() { [ "$(read_windows text "$caption" WhiteBox | head -1)" = "Per Strand" ]; }
wait_until 5000 shown || fail "F2 on game 3 shows '$(read_windows text "$caption" WhiteBox | head -1)'"
keys "$caption" alt+r 1 Return
cli game edit 3 --date 2026-12-01 per 1-0 karin
games_agree "the correction" 10
# Game 5 deleted from the list by Del.
keys "$caption" alt+d shift+Tab Home Down Down Down Down
cp "$folder/GAMES.TXT" "$work/before-delete"
keys "$caption" Delete
cli game delete 5
games_agree "the deletion" 9
cp "$folder/GAMES.TXT" "$work/after-delete"
keys "$caption" ctrl+z
undone() { cmp -s "$folder/GAMES.TXT" "$work/before-delete"; }
wait_until 10000 undone || fail "Undo did not bring game 5 back"
keys "$caption" ctrl+y
redone() { cmp -s "$folder/GAMES.TXT" "$work/after-delete"; }
wait_until 10000 redone || fail "Redo did not delete game 5 again"
until_holds row_count_is 9 || fail "the list shows $(rows | wc -l) games after Redo"

# --- A name that is no member's: a player outside the club -----------------------
keys "$caption" alt+d ctrl+a
typed "$caption" 2026-12-15
keys "$caption" alt+w
typed "$caption" "anna"
keys "$caption" Tab x Tab
typed "$caption" "Jan Gast"
keys "$caption" Tab Return
wait_until 10000 visible "Not a member" || fail "a name that is no member's asks nothing"
[ "$(read_windows focus "Not a member")" = RatingEdit ] || fail "the question's focus is not on the rating"
until_holds read_windows games "$dpi" stored || fail "the question differs from its layout"
shot newcomer
typed "Not a member" 2105
keys "Not a member" alt+o
wait_until 10000 hidden "Not a member" || fail "Alt+O did not close the question"
cli game add --date 2026-12-15 anna x-x "2105 Jan Gast"
games_agree "a player outside the club" 10
# A beginning that several members' names have is refused, nothing saved.
cp "$folder/GAMES.TXT" "$work/before-several"
keys "$caption" alt+w
typed "$caption" "l"
keys "$caption" Tab x Tab
typed "$caption" "erik"
keys "$caption" Tab Return
wait_until 10000 asked || fail "a beginning of several names was not refused"
box=$(read_windows box "$caption")
grep -qxF 'Static "l" begins more than one member'"'"'s name: type more of it, or pick the name from the list.' <<<"$box" ||
  fail "the refusal says: $box"
xdotool key --clearmodifiers Return
cmp -s "$folder/GAMES.TXT" "$work/before-several" || fail "a beginning of several names saved a game"
# Another asked about and added to the club with his rating: Enter.
keys "$caption" alt+w
typed "$caption" "erik"
keys "$caption" Tab 0 Tab
typed "$caption" "Ola Berg"
keys "$caption" Tab Return
wait_until 10000 visible "Not a member" || fail "the second name that is no member's asks nothing"
typed "Not a member" 1600
keys "Not a member" Return
wait_until 10000 hidden "Not a member" || fail "Enter did not close the question"
cli player add "Ola Berg" 1600
cli game add --date 2026-12-15 erik 0-1 "Ola Berg"
games_agree "a new member's game" 11
cmp -s "$folder/CLUB.TXT" "$native/CLUB.TXT" || fail "the new member is not in CLUB.TXT as kvalmark-cli adds him"

# --- Writing RATING.TXT, and calculating -----------------------------------------
keys "$caption" ctrl+s
cli write
rating_written() { cmp -s "$folder/RATING.TXT" "$native/RATING.TXT"; }
wait_until 10000 rating_written || fail "RATING.TXT differs from kvalmark-cli's"
keys "$caption" F9
page_handed() { [ -s "$pages" ]; }
wait_until 10000 page_handed || fail "Calculate handed no page to the browser"
cli rate
cli export --html LIST.HTML
cmp -s "$folder/RESULTAT.TXT" "$native/RESULTAT.TXT" || fail "RESULTAT.TXT differs from kvalmark-cli's"
[ "$(tr -d '\r' <"$pages")" = "$(winepath -w "$folder" 2>/dev/null)\\LIST.HTML" ] ||
  fail "Calculate handed '$(cat "$pages")' to the browser"
cmp -s "$folder/LIST.HTML" "$native/LIST.HTML" || fail "the list page differs from kvalmark-cli's"
said() { read_windows text "$caption" StatusLine | grep -q " · Wrote [0-9]* players to RESULTAT.TXT.$"; }
wait_until 5000 said || fail "after Calculate the status line says '$(read_windows text "$caption" StatusLine)'"

# --- The export, its kind picked in the save dialog by the keys ------------------
keys "$caption" alt+f e
wait_until 10000 visible "Export the list" || fail "Export opened no save dialog"
typed "Export the list" "$(winepath -w "$folder" 2>/dev/null)\list"
keys "Export the list" alt+t Down Return
exported() { [ -s "$folder/list.csv" ]; }
wait_until 10000 exported || fail "the export wrote no list.csv: $(ls "$folder" | tr '\n' ' ')"
cli export --csv list.csv
cmp -s "$folder/list.csv" "$native/list.csv" || fail "list.csv differs from kvalmark-cli's"
rm -f "$folder/list.csv" "$native/list.csv"

# --- Another program's change, taken in when the window is activated again -------
keys "$caption" F1
wait_until 10000 visible Help || fail "F1 opened no Help"
shot help
(cd "$folder" && "$native_cli" game add erik 1-0 maja) >/dev/null || fail "kvalmark-cli beside the window"
keys Help Return
wait_until 10000 hidden Help || fail "Enter did not close Help"
until_holds row_count_is 12 || fail "the window did not take in the game another program added"
rows | tail -1 | grep -qxF "12		Erik Dahl	1-0	Maja Lind" || fail "the game taken in is $(rows | tail -1)"

# --- The other dialogs, and every word in its box -----------------------------
keys "$caption" ctrl+p
wait_until 10000 visible Players || fail "Ctrl+P opened no Players"
until_holds eval '[ "$(read_windows items Players MemberList | wc -l)" -eq 10 ]' ||
  fail "Players lists $(read_windows items Players MemberList | wc -l) members"
read_windows items Players MemberList | grep -qxF "Åsa Öberg	1650	0" &&
  read_windows items Players MemberList | grep -qxF "Lena Nyström	1760	2" ||
  fail "Players does not show Åsa Öberg and Lena Nyström: $(read_windows items Players MemberList | tail -2 | tr '\n' ' ')"
shot players
# A member added, renamed, given another rating and removed, by the keys
# alone, each time CLUB.TXT as kvalmark-cli's same edit leaves it.
same_club() { cmp -s "$folder/CLUB.TXT" "$native/CLUB.TXT"; }
club_agrees() {  # what
  wait_until 10000 same_club || fail "$1: CLUB.TXT differs from kvalmark-cli's: $(diff <(iconv -f CP1252 <"$folder/CLUB.TXT") <(iconv -f CP1252 <"$native/CLUB.TXT") | tr '\n' ' ')"
}
keys Players alt+n
typed Players "Nils Falk"
keys Players alt+a
typed Players 1700
keys Players Return
cli player add "Nils Falk" 1700
club_agrees "a member added"
keys Players alt+n
typed Players "Nils Falkner"
keys Players alt+e
cli player rename "Nils Falk" "Nils Falkner"
club_agrees "a member renamed"
keys Players alt+a
typed Players 1710
keys Players alt+c
cli player rating "Nils Falkner" 1710
club_agrees "a new rating"
keys Players alt+m
wait_until 10000 asked || fail "Remove did not ask"
xdotool key --clearmodifiers Return
cli player remove "Nils Falkner"
club_agrees "a member removed"
keys Players Escape
wait_until 10000 hidden Players || fail "Escape did not close Players"
keys "$caption" alt+h a
wait_until 10000 visible About... || fail "Alt+H A opened no About"
shot about
keys About... Return
wait_until 10000 hidden About... || fail "Enter did not close About"
read_windows fonts "$dpi" "$report" || fail "fonts differ from their layouts"

# --- Resized: every anchored control where its anchor holds it ---------------
read -r _ _ width height <<<"$(read_windows place "$caption")"
read_windows resize-window "$caption" $((width + 150)) $((height + 90))
grown() { read -r _ _ w _ <<<"$(read_windows place "$caption")"; [ "$w" = $((width + 150)) ]; }
wait_until 10000 grown || fail "the window was not resized"
until_holds read_windows games "$dpi" resized || fail "anchored controls did not follow the resize"
shot resized

# --- A monitor of another resolution ----------------------------------------
other=$([ "$dpi" -eq 144 ] && echo 96 || echo 144)
read_windows resolution-of "$caption" "$other"
until_holds read_windows games "$other" resized || fail "the window did not scale to $other dpi"
read_windows fonts "$other" "$report" >/dev/null || fail "fonts did not follow to $other dpi"

# --- The next period, as kvalmark-cli starts it from the same files -----------
cp "$folder/GAMES.TXT" "$native/GAMES.TXT"
keys "$caption" F9
cli rate
keys "$caption" alt+f n
wait_until 10000 asked || fail "Next period did not ask"
xdotool key --clearmodifiers Return
cli new-period
period_done() { [ "$(ls "$folder" | grep -cv '\.TXT$\|\.HTML$')" -ge 1 ] && ! [ -s "$folder/GAMES.TXT" ]; }
wait_until 10000 period_done || fail "the next period was not started: $(ls "$folder" | tr '\n' ' ')"
tree_of() { (cd "$1" && find . -name LIST.HTML -prune -o -type f -print | LC_ALL=C sort | xargs md5sum); }
[ "$(tree_of "$folder")" = "$(tree_of "$native")" ] ||
  fail "after the next period: $(diff <(tree_of "$folder") <(tree_of "$native") | tr '\n' ' ')"
until_holds row_count_is 0 || fail "the list shows $(rows | wc -l) games in the new period"

# --- Import of a hand-made RATING.TXT, its findings listed --------------------
imported() {  # what: asks, lists the findings as kvalmark-cli check words them, closes
  keys "$caption" alt+f i
  wait_until 10000 asked || { fail "$1: Import did not ask"; return; }
  xdotool key --clearmodifiers Return
  wait_until 10000 visible "Import RATING.TXT" || { fail "$1: no findings shown"; return; }
  local want
  want=$(cd "$native" && "$native_cli" check 2>/dev/null | tr -d '\r' | grep -v '^RATING.TXT: ')
  [ "$(read_windows items "Import RATING.TXT" FindingList)" = "$want" ] ||
    fail "$1: the findings are '$(read_windows items "Import RATING.TXT" FindingList)', not '$want'"
  shot "findings-$2"
  keys "Import RATING.TXT" Return
  wait_until 10000 hidden "Import RATING.TXT" || fail "$1: Enter did not close the findings"
}
# The import makes the club's files anew: the old ones moved away first.
for f in "$folder" "$native"; do
  mkdir "$f/old" && mv "$f/CLUB.TXT" "$f/GAMES.TXT" "$f/old/"
  cp "$example" "$f/RATING.TXT"
done
imported "a file with findings" found
[ ! -e "$folder/CLUB.TXT" ] || fail "an import with findings wrote CLUB.TXT"
for f in "$folder" "$native"; do
  sed -i 's/^0 2000 Karin Sand/0 2150 Karin Sand/; s/^1 1980 Lars Holm/1 1800 Lars Holm/' "$f/RATING.TXT"
done
imported "a mended file" mended
cli import
club_agrees "an import"
games_agree "an import" "$(tr -cd '\n' <"$native/GAMES.TXT" | wc -c)"

keys "$caption" alt+x
wait_until 10000 hidden "$caption" || fail "Alt+X did not close the window"
wait "$program" 2>/dev/null
rm -rf "$work"
[ $failures -eq 0 ] && echo "games program at $dpi dpi ok"
[ $failures -eq 0 ]
