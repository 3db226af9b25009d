// Writing RATING.TXT from the club's files against the run that reads it:
// 100000 members and 500000 games.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "calculation.hpp"
#include "club_files.hpp"
#include "file_io.hpp"
#include "rating_file.hpp"
#include "test_support.hpp"

namespace {

namespace club = kvalmark::club;
using scratch_directory = kvalmark::testing::working_directory;

constexpr std::size_t members = 100000;
constexpr std::size_t games = 500000;

// The same club every time: members of every band, games between any two.
const club::club_data& big_club() {
  static const club::club_data made = [] {
    club::club_data c{club::text_encoding::utf8(), {}, {}, true};
    std::uint64_t seed = 26;
    const auto next = [&] {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      return static_cast<std::size_t>(seed >> 33);
    };
    for (std::size_t i = 0; i < members; ++i) {
      c.members.push_back({static_cast<std::int32_t>(1200 + next() % 1400),
                           "Member " + std::to_string(i) + " of the club"});
    }
    while (c.games.size() < games) {
      club::game g;
      g.white.member = next() % members;
      g.black.member = next() % members;
      g.result = static_cast<club::game_result>(next() % 3);
      if (g.white.member != g.black.member) c.games.push_back(g);
    }
    return c;
  }();
  return made;
}

// The file a run reads; written fresh for each iteration that replaces it.
void BM_RunReadsIt(benchmark::State& state) {
  scratch_directory dir;
  club::replace_whole_file(kvalmark::system_fileops(), kvalmark::rating_file_name,
                           club::rating_text(big_club()));
  for (auto _ : state) {
    kvalmark::run_summary summary;
    kvalmark::calculate(summary, nullptr);
    benchmark::DoNotOptimize(summary.players);
  }
}

// The bytes alone, made in memory.
void BM_MakeTheBytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(club::rating_text(big_club()));
}

// The floor the disk sets: the same bytes, made before, written beside
// RATING.TXT and synced.
void BM_SyncTheBytesAlone(benchmark::State& state) {
  scratch_directory dir;
  const std::string bytes = club::rating_text(big_club());
  for (auto _ : state) {
    club::write_beside(kvalmark::system_fileops(), kvalmark::rating_file_name, bytes);
    state.PauseTiming();
    club::discard_beside(kvalmark::system_fileops(), kvalmark::rating_file_name);
    state.ResumeTiming();
  }
}

// The whole of `write`: the bytes laid down, synced, read back by a run of
// the written file, and put in place.
void BM_Write(benchmark::State& state) {
  scratch_directory dir;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(kvalmark::rating_file_name);  // else it is up to date
    state.ResumeTiming();
    club::write_rating_file(kvalmark::system_fileops(), big_club());
  }
}

// `write` over the file the writer made before the last game was added:
// the old file is the writer's own, and is replaced without a backup.
void BM_WriteOverItsOwn(benchmark::State& state) {
  scratch_directory dir;
  club::club_data before = big_club();
  before.games.pop_back();
  const std::string old = club::rating_text(before);
  for (auto _ : state) {
    state.PauseTiming();
    club::replace_whole_file(kvalmark::system_fileops(), kvalmark::rating_file_name, old);
    state.ResumeTiming();
    club::write_rating_file(kvalmark::system_fileops(), big_club());
  }
}

}  // namespace

BENCHMARK(BM_RunReadsIt)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MakeTheBytes)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SyncTheBytesAlone)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WriteOverItsOwn)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
