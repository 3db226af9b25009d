# Sourced by the Windows window tests, with $root, $dpi and $reader set: a
# Wine prefix of its own in the build tree, made once, one server for the
# whole test, the reader of windows from another process, a window found and
# sent keys, and whether the screen has settled (its last look kept in
# $work/screen.bmp), kept as a screenshot where one is asked for.
# A prefix of its own in the build tree: Windows set to DPI, nothing reaching
# the real home or its menus, and as fonts only stand-ins under the faces
# Windows has, so that no font of this machine answers for another.
export WINEPREFIX="$root/prefix" HOME="$root/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export FONTCONFIG_FILE="$root/fonts.conf"
mkdir -p "$HOME" "$root/fontcache"
cat >"$FONTCONFIG_FILE" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$root/fontcache</cachedir>
</fontconfig>
EOF
if [ ! -f "$WINEPREFIX/.ready" ]; then
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  for pair in "Courier New=Liberation Mono" "MS Sans Serif=Liberation Sans"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
      /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/.ready"
fi
# One server for the whole test, ended with it.
wineserver -p
trap 'wineserver -k 2>/dev/null' EXIT

# The reader's verdict is its status; Windows' CRs go.
read_windows() {
  local out status
  out=$(wine "$reader" "$@" 2>/dev/null)
  status=$?
  [ -z "$out" ] || printf '%s\n' "${out//$'\r'/}"
  return $status
}

# The visible window CAPTION, and the keys to it, activated first.
visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
hidden() { ! visible "$1"; }
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
keys() {  # caption key...
  local window
  window=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  shift
  [ -n "$window" ] || return 1
  xdotool windowactivate --sync "$window" 2>/dev/null
  wait_until 5000 active "$window"
  xdotool key --clearmodifiers "$@"
}

# Whether the screen is as the last look found it: the window manager and
# the windows have finished drawing.
last_screen=""
screen_settled() {
  read_windows screenshot "$(winepath -w "$work" 2>/dev/null)\\screen.bmp" >/dev/null || return 1
  local now
  now=$(md5sum <"$work/screen.bmp")
  [ "$now" = "$last_screen" ] && return 0
  last_screen=$now
  return 1
}

# The settled screen, kept as PREFIX-NAME-DPI.bmp where KVALMARK_SHOT_DIR
# names a folder; each test names its $shot_prefix.
shot() {  # name
  [ -n "${KVALMARK_SHOT_DIR:-}" ] || return 0
  mkdir -p "$KVALMARK_SHOT_DIR"
  wait_until 3000 screen_settled
  cp "$work/screen.bmp" "$KVALMARK_SHOT_DIR/$shot_prefix-$1-$dpi.bmp"
}
