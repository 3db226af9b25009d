#!/bin/sh
# Times kvalmark-cli on the benchmark's rating file in the ranking's worst
# order (100000 players of 10 games unless told) against wc -l on the same
# file, with the files' part of a run alone (kvalmark_file_floor) beside
# them: the commands in turn on one pinned core, a warm cache, the ratio to
# wc -l taken round by round and its median printed. Twice, once for each
# state of the old RESULTAT.TXT that each run empties:
#   absent  removed before each run, as at a club's first run;
#   synced  the run before's, on the disk (fsync), as at a user's next run,
#           where emptying it frees blocks the disk is told to discard.
#   scripts/bench-ratio.sh [BUILD_DIR] [PLAYERS] [ROUNDS]
# KVALMARK_BENCH_CPU names the core (the last one unless told);
# KVALMARK_BENCH_OTHER names a second build directory whose kvalmark-cli is
# timed in the same rounds, set against the first round by round.
set -eu
build=$(realpath "${1:-build}")
players=${2:-100000}
rounds=${3:-60}
cpu=${KVALMARK_BENCH_CPU:-$(($(nproc) - 1))}
other=${KVALMARK_BENCH_OTHER:+$(realpath "$KVALMARK_BENCH_OTHER")}
# On the disk the programs' users have, not on a tmpfs.
dir=$(mktemp -d "$build/bench-ratio.XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$build/kvalmark_make_rating_file" "$players" ascending >"$dir/RATING.TXT"
cd "$dir"
"$build/kvalmark-cli" >/dev/null
bytes=$(wc -c <RESULTAT.TXT)
set -- "$build/kvalmark-cli"
if [ -n "$other" ]; then
  cp RESULTAT.TXT expected.txt
  "$other/kvalmark-cli" >/dev/null
  cmp -s RESULTAT.TXT expected.txt || { echo "$other writes another result" >&2; exit 1; }
  set -- "$@" -- "$other/kvalmark-cli"
fi
set -- "$@" -- "$build/kvalmark_file_floor" "$bytes" -- wc -l RATING.TXT
echo "RATING.TXT: $(wc -c <RATING.TXT) bytes, RESULTAT.TXT $bytes; core $cpu of $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load $(cut -d' ' -f1-3 /proc/loadavg)"
for state in absent synced; do
  echo "The old result $state:"
  taskset -c "$cpu" "$build/kvalmark_pair_timer" "$rounds" --result "$state" "$@"
done
