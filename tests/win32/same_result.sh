#!/bin/bash
# The Windows kvalmark-cli.exe, run by $runner, against the Linux build on the
# same rating files: the same RESULTAT.TXT byte for byte, the same output,
# messages (but for the CR of their line ends) and exit code.
set -u
linux_cli="$1"
windows_cli="$2"
runner="$3"
shift 3
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$linux_cli" ] || fail "no Linux build at $linux_cli (make build)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Cases of the file's own faults and odd bytes, beside the given files.
cases="$work/cases"
mkdir "$cases"
printf 'P\r\n1500\r\n1 15OO\r\n#\r\n' > "$cases/bad-number.txt"
printf 'A\n1500\n1 1500\n#\n' > "$cases/lone-lf.txt"
: > "$cases/empty.txt"
printf 'N\xe9me \xff\nmore\r\n+01500\r\n0 $5DC\r\n#\r\n\x1a#junk' > "$cases/high-bytes.txt"
printf '%s\r\n2200\r\nx 2210\r\n#\r\n' "$(head -c 300 /dev/zero | tr '\0' 'n')" > "$cases/long-name.txt"

# Runs one program on a rating file (none for "-") in a fresh folder.
run_in() {
  local dir="$1" input="$2"
  shift 2
  mkdir "$dir"
  [ "$input" = - ] || cp "$input" "$dir/RATING.TXT"
  (cd "$dir" && "$@" >stdout 2>stderr; echo $? >status)
}

n=0
for input in - "$@" "$cases"/*; do
  n=$((n + 1))
  run_in "$work/linux$n" "$input" "$linux_cli"
  run_in "$work/windows$n" "$input" "$runner" "$windows_cli"
  # Windows ends the messages' lines in CR LF, and the LF hint names a tool
  # of its own (the CLI test checks both).
  sed -i 's/\r$//; s/\(convert it with: \).*/\1.../' "$work/windows$n/stdout" "$work/windows$n/stderr"
  sed -i 's/\(convert it with: \).*/\1.../' "$work/linux$n/stdout" "$work/linux$n/stderr"
  for f in status stdout stderr RESULTAT.TXT; do
    if [ -e "$work/linux$n/$f" ] || [ -e "$work/windows$n/$f" ]; then
      cmp -s "$work/linux$n/$f" "$work/windows$n/$f" ||
        fail "$input: $f differs: $(head -c 200 "$work/linux$n/$f" | od -c | head -3) / $(head -c 200 "$work/windows$n/$f" | od -c | head -3)"
    fi
  done
done
echo "same results for $n rating files"
