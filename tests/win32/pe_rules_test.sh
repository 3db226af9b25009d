#!/bin/bash
# The window and console programs as the zip and as the MSI hold them, held
# to Windows' rules by pe_rules.py.
#   pe_rules_test.sh PYTHON PE_RULES.PY VERSION ICON32.png GAMES_ICON32.png ZIP MSI
set -u
python=$1 rules=$2 version=$3 icon=$4 games_icon=$5 zip=$6 msi=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/zip" "$work/msi"
unzip -q "$zip" -d "$work/zip" || { echo "FAIL: cannot unzip $zip"; exit 1; }
(cd "$work/msi" && msiextract "$msi" >/dev/null) || { echo "FAIL: cannot unpack $msi"; exit 1; }
failures=0
for folder in "$work/zip" "$(dirname "$(find "$work/msi" -name Kvalmark.exe | head -1)")"; do
  [ -f "$folder/Kvalmark.exe" ] && [ -f "$folder/Kvalmark games.exe" ] && [ -f "$folder/kvalmark-cli.exe" ] ||
    { echo "FAIL: no Kvalmark.exe, Kvalmark games.exe and kvalmark-cli.exe in ${folder#$work/}"; failures=1; continue; }
  echo "${folder#$work/}:"
  "$python" "$rules" "$version" "$folder/kvalmark-cli.exe=$icon" "$folder/Kvalmark.exe=$icon" \
    "$folder/Kvalmark games.exe=$games_icon" || failures=1
done
exit $failures
