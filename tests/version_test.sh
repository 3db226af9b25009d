#!/bin/bash
# The layouts take the caption "Kvalmark <version>" from the build, which
# puts it in where they say @KVALMARK_VERSION_TEXT@: the stored layouts name
# no version of their own, and the ones the programs read carry the build's.
#   version_test.sh EXPECTED STORED_LAYOUT_FOLDER BUILT_LAYOUT_FOLDER
set -u
expected="$1"
stored="$2"
built="$3"
fail() { echo "FAIL: $*"; exit 1; }

# The text property of a widget (or of the window, with the name of the form).
text_of() {  # file widget property
  awk -v widget="name=\"$2\"" -v property="<property name=\"$3\"><string>" '
    index($0, widget) { inside = 1 }
    inside && index($0, property) {
      sub(".*" property, ""); sub("</string>.*", ""); print; exit
    }' "$1"
}

for pair in "Kvalmark.ui SDIAppForm windowTitle" "Unit2.ui info1 text"; do
  set -- $pair
  [ "$(text_of "$stored/$1" "$2" "$3")" = "@KVALMARK_VERSION_TEXT@" ] \
    || fail "$1: $2 names a text of its own instead of the build's version"
  [ "$(text_of "$built/$1" "$2" "$3")" = "$expected" ] \
    || fail "$1: $2 shows '$(text_of "$built/$1" "$2" "$3")', not '$expected'"
done

stray=$(grep -ho '<string>Kvalmark [0-9][^<]*</string>' "$stored"/*.ui)
[ -z "$stray" ] || fail "stored layouts name a version: $stray"
leftover=$(grep -ho '@[A-Z_]*@' "$built"/*.ui)
[ -z "$leftover" ] || fail "built layouts keep placeholders: $leftover"
echo "version ok"
