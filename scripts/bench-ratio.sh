#!/bin/sh
# Times kvalmark-cli on the benchmark's rating file in the ranking's worst
# order (100000 players of 10 games unless told) against wc -l on the same
# file: the two in turn on one pinned core, a warm cache, the ratio taken
# pair by pair and its median printed; then the same for the files' part of
# a run alone (kvalmark_file_floor).
#   scripts/bench-ratio.sh [BUILD_DIR] [PLAYERS] [PAIRS]
# KVALMARK_BENCH_CPU names the core (the last one unless told).
# Each run empties the result that the run before it wrote, still in the
# page cache: a user's repeated run, whose old result reached the disk long
# ago, pays about 2 ms more to empty it, a first run (no result yet) about
# 2 ms less.
set -eu
build=$(realpath "${1:-build}")
players=${2:-100000}
pairs=${3:-60}
cpu=${KVALMARK_BENCH_CPU:-$(($(nproc) - 1))}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/kvalmark_make_rating_file" "$players" ascending >"$dir/RATING.TXT"
cd "$dir"
echo "RATING.TXT: $(wc -c <RATING.TXT) bytes; core $cpu of $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
taskset -c "$cpu" "$build/kvalmark_pair_timer" "$pairs" "$build/kvalmark-cli" -- wc -l RATING.TXT
# The files' part of a run alone, with as many result bytes as the run
# wrote: what no reading or ranking, however fast, takes a run below.
echo "The files alone:"
taskset -c "$cpu" "$build/kvalmark_pair_timer" "$pairs" "$build/kvalmark_file_floor" \
  "$(wc -c <RESULTAT.TXT)" -- wc -l RATING.TXT
