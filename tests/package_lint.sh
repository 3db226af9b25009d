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

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
# lintian warns about running as root; a user's view of the package is
# enough. That user must be able to read the package and enter the folder it
# runs in, wherever the build lies.
as_user=()
lint_deb="$deb"
if [ "$(id -u)" -eq 0 ]; then
  as_user=(runuser -u nobody -- env HOME=/tmp)
  chmod 755 "$unpacked"
  lint_deb="$unpacked/$(basename "$deb")"
  install -m 644 "$deb" "$lint_deb"
fi
# Anything lintian says is a tag or its own failure; either fails the test.
report=$(cd "$unpacked" && "${as_user[@]}" lintian -i -I -E --pedantic "$lint_deb" 2>&1)
status=$?
echo "lintian -i -I -E --pedantic $(basename "$deb"): ${report:-no tags} (exit $status)"
[ "$status" -eq 0 ] && [ -z "$report" ] || fail "lintian did not pass"
rm -f "$lint_deb"

# Every object of the package's build got the flags.
grep -q '"file"' "$build/compile_commands.json" || fail "no compile commands in $build"
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong; do
  unflagged=$(grep '"command"' "$build/compile_commands.json" | grep -v -e "$flag" | head -1)
  [ -z "$unflagged" ] || fail "built without $flag: $unflagged"
done

dpkg-deb -x "$deb" "$unpacked"
# Debian 12's C runtime carries no control-flow protection notes, so no
# program of it can; dpkg-buildflags of Debian 12 does not ask for it either.
hardening-check --nocfprotection "$unpacked/usr/games/kvalmark-cli" || fail "kvalmark-cli lacks hardening"
hardening-check --nocfprotection "$unpacked/usr/games/kvalmark" || fail "kvalmark lacks hardening"
hardening-check --nocfprotection "$unpacked/usr/games/kvalmark-games" || fail "kvalmark-games lacks hardening"
echo "package lint ok"
