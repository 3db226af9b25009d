// The whole run, end to end, on generated rating files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calculation.hpp"
#include "forwarding_fileops.hpp"
#include "rating_file_generator.hpp"
#include "test_support.hpp"

namespace {

using kvalmark::bench::order;
using kvalmark::bench::rating_file;
using scratch_directory = kvalmark::testing::working_directory;

// The real file calls, except that the result goes nowhere: the run's own
// work without the cost of writing the result.
class null_result_fileops final : public kvalmark::testing::forwarding_fileops {
 public:
  kvalmark::file_error create(const std::string&, const kvalmark::file_to_spare& spare,
                              kvalmark::file_handle& file) override {
    return real().create("/dev/null", spare, file);
  }
  kvalmark::file_error write(kvalmark::file_handle, const char*, std::size_t size,
                             std::size_t& taken) override {
    taken = size;
    return {};
  }
  kvalmark::file_error truncate(kvalmark::file_handle, std::int64_t) override { return {}; }
};

void whole_run(benchmark::State& state, order kind,
               kvalmark::fileops& ops = kvalmark::system_fileops(),
               kvalmark::scan_width width = kvalmark::widest_scan_width()) {
  scratch_directory dir;
  {
    std::ofstream out("RATING.TXT", std::ios::binary);
    out << rating_file(static_cast<int>(state.range(0)), kind);
  }
  for (auto _ : state) {
    kvalmark::run_summary summary;
    kvalmark::calculate(summary, nullptr, ops, width);
    benchmark::DoNotOptimize(summary.players);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor beneath the whole run: the same file read through the same file
// calls and buffer size, its line ends found with memchr, as wc -l does.
void BM_ReadTheSameFile(benchmark::State& state) {
  scratch_directory dir;
  {
    std::ofstream out("RATING.TXT", std::ios::binary);
    out << rating_file(static_cast<int>(state.range(0)), order::ascending);
  }
  auto& ops = kvalmark::system_fileops();
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    kvalmark::file_handle file = kvalmark::no_file;
    if (ops.open_read("RATING.TXT", file)) state.SkipWithError("cannot open RATING.TXT");
    std::size_t lines = 0;
    for (std::size_t got = 0; !ops.read(file, buffer.data(), buffer.size(), got) && got > 0;) {
      const char* const end = buffer.data() + got;
      for (const char* p = buffer.data();
           (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
           ++p) {
        ++lines;
      }
    }
    ops.close(file);
    benchmark::DoNotOptimize(lines);
  }
}

void BM_RunInputOrder(benchmark::State& state) { whole_run(state, order::input); }
void BM_RunAscendingRatings(benchmark::State& state) { whole_run(state, order::ascending); }
void BM_RunAscendingRatingsWithoutBlockWrites(benchmark::State& state) {
  null_result_fileops ops;
  whole_run(state, order::ascending, ops);
}

// The worst order in each scan width the processor has (0 words, 1 SSE2,
// 2 AVX2), the result written nowhere.
void BM_RunAscendingRatingsInWidth(benchmark::State& state) {
  const auto width = static_cast<kvalmark::scan_width>(state.range(1));
  const auto widths = kvalmark::available_scan_widths();
  if (std::find(widths.begin(), widths.end(), width) == widths.end()) {
    state.SkipWithError("the processor lacks this width");
    return;
  }
  null_result_fileops ops;
  whole_run(state, order::ascending, ops, width);
}

BENCHMARK(BM_RunInputOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAscendingRatings)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAscendingRatingsWithoutBlockWrites)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAscendingRatingsInWidth)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);
// Beside BM_RunAscendingRatings/100000; the whole program is timed against
// wc -l by scripts/bench-ratio.sh.
BENCHMARK(BM_ReadTheSameFile)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
