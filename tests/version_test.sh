#!/bin/bash
# The layouts store the caption "Kvalmark <version>" as text of their own:
# it must be the version the build carries, wherever a layout names one.
set -u
expected="$1"
ui="$2"
fail() { echo "FAIL: $*"; exit 1; }

# The text property of a widget (or of the window, with the name of the form).
text_of() {  # file widget property
  awk -v widget="name=\"$2\"" -v property="<property name=\"$3\"><string>" '
    index($0, widget) { inside = 1 }
    inside && index($0, property) {
      sub(".*" property, ""); sub("</string>.*", ""); print; exit
    }' "$1"
}

[ "$(text_of "$ui/Kvalmark.ui" SDIAppForm windowTitle)" = "$expected" ] \
  || fail "main window caption is '$(text_of "$ui/Kvalmark.ui" SDIAppForm windowTitle)', not '$expected'"
[ "$(text_of "$ui/Unit2.ui" info1 text)" = "$expected" ] \
  || fail "About dialog shows '$(text_of "$ui/Unit2.ui" info1 text)', not '$expected'"

# No other layout text names a version of its own.
stray=$(grep -ho '<string>Kvalmark [0-9][^<]*</string>' "$ui"/*.ui | grep -vF "<string>$expected</string>")
[ -z "$stray" ] || fail "layouts name another version: $stray"
echo "version ok"
