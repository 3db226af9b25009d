#!/bin/bash
# The package as a Debian maintainer checks it: lintian, pedantic and with the
# info tags, shows no tag at all,
# and both programs carry Debian's hardening (PIE, stack protector, fortify,
# full RELRO with BIND_NOW).
set -u
build="$1"
fail() { echo "FAIL: $*"; exit 1; }
deb=$(ls "$build"/kvalmark_*_*.deb 2>/dev/null | head -1)
[ -f "$deb" ] || fail "no package in $build"

# lintian warns about running as root; a user's view of the package is enough.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(runuser -u nobody -- env HOME=/tmp)
report=$("${as_user[@]}" lintian -i -I -E --pedantic "$deb" 2>&1)
echo "lintian -i -I -E --pedantic $(basename "$deb"): ${report:-no tags}"
tags=$(echo "$report" | grep -E '^[EWIPXO]: ')
[ -z "$tags" ] || fail "lintian tags:
$tags"

# Every object of the package's build got the flags.
grep -q '"file"' "$build/compile_commands.json" || fail "no compile commands in $build"
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong; do
  unflagged=$(grep '"command"' "$build/compile_commands.json" | grep -v -e "$flag" | head -1)
  [ -z "$unflagged" ] || fail "built without $flag: $unflagged"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Debian 12's C runtime carries no control-flow protection notes, so no
# program of it can; dpkg-buildflags of Debian 12 does not ask for it either.
hardening-check --nocfprotection "$unpacked/usr/games/kvalmark-cli" || fail "kvalmark-cli lacks hardening"
hardening-check --nocfprotection "$unpacked/usr/games/kvalmark" || fail "kvalmark lacks hardening"
echo "package lint ok"
