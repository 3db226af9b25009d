#!/bin/sh
# Times kvalmark-cli on the benchmark's rating file in the ranking's worst
# order (100000 players of 10 games unless told) against wc -l on the same
# file, in one hyperfine measurement with a warm cache, and prints the ratio.
#   scripts/bench-ratio.sh [BUILD_DIR] [PLAYERS]
set -eu
build=$(realpath "${1:-build}")
players=${2:-100000}
if ! command -v hyperfine >/dev/null; then
  echo "bench-ratio: needs hyperfine (apt-get install hyperfine)" >&2
  exit 2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/kvalmark_make_rating_file" "$players" ascending >"$dir/RATING.TXT"
cd "$dir"
echo "RATING.TXT: $(wc -c <RATING.TXT) bytes"
hyperfine -N --warmup 5 --runs 60 --export-csv times.csv "$build/kvalmark-cli" "wc -l RATING.TXT"
# The minimum is the figure least disturbed by other work on a shared machine.
awk -F, 'NR == 2 { mean = $2; median = $4; least = $7 }
         NR == 3 { printf "kvalmark-cli / wc -l: %.2f (means), %.2f (medians), %.2f (minimums)\n",
                           mean / $2, median / $4, least / $7 }' times.csv
