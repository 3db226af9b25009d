// Rating files at the limits. Each benchmark labels its outcome; run one at a
// time under /usr/bin/time -v to read its peak memory:
//   /usr/bin/time -v build/kvalmark_limits --benchmark_filter=HugeName
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "calculation.hpp"
#include "ioerror.hpp"
#include "test_support.hpp"

namespace {

using scratch_directory = kvalmark::testing::working_directory;

// The stream goes out of scope on return, which flushes and closes it, so the whole file is there
// before a run reads it.
void write_rating_file(const std::function<void(std::ofstream&)>& fill) {
  std::ofstream out("RATING.TXT", std::ios::binary);
  fill(out);
}

// Fills the file once, outside the timed loop, so that calculate() alone is measured. An ioerror
// becomes the label like any other outcome, so a file past a limit is timed too.
void run_at_limit(benchmark::State& state, const std::function<void(std::ofstream&)>& fill) {
  scratch_directory dir;
  write_rating_file(fill);
  std::string outcome;
  for (auto _ : state) {
    try {
      outcome = "wrote " + std::to_string(kvalmark::calculate().players) + " players";
    } catch (const kvalmark::ioerror& error) {
      outcome = "error " + std::to_string(error.code()) + ": " + error.what();
    }
  }
  // ru_maxrss is the peak of the whole process since it started, earlier benchmarks and the
  // filling of the file included. Linux counts it in kilobytes, hence the division by 1024.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // A refused run may leave no result, and file_size would throw on a missing file.
  state.counters["result_mb"] =
      std::filesystem::exists("RESULTAT.TXT")
          ? static_cast<double>(std::filesystem::file_size("RESULTAT.TXT")) / 1e6
          : 0.0;
  state.SetLabel(outcome);
}

// Ratings climb from 1000 to 2499 and start over: player 1499 has 2499, player 1500 has 1000
// again.
void players(std::ofstream& out, int count) {
  for (int i = 0; i < count; ++i) out << "Player " << i << "\r\n" << 1000 + i % 1500 << "\r\n#\r\n";
}

void BM_HugeName(benchmark::State& state) {
  run_at_limit(state, [](std::ofstream& out) {
    // A hundred chunks of 1 MiB make one name line of about 105 MB.
    const std::string chunk(1 << 20, 'n');
    for (int i = 0; i < 100; ++i) out << chunk;
    out << "\r\n1500\r\n#\r\n";
  });
}

void BM_TenMillionGames(benchmark::State& state) {
  run_at_limit(state, [](std::ofstream& out) {
    out << "Marathon\r\n1500\r\n";
    // Each line is 8 bytes, CR LF included, so the games come to 80 MB.
    for (int i = 0; i < 10'000'000; ++i) out << "1x0"[i % 3] << " 1500\r\n";
    out << "#\r\n";
  });
}

void BM_100000Players(benchmark::State& state) {
  run_at_limit(state, [](std::ofstream& out) { players(out, 100000); });
}

void BM_100001Players(benchmark::State& state) {
  run_at_limit(state, [](std::ofstream& out) { players(out, 100001); });
}

void BM_OnlyCtrlZ(benchmark::State& state) {
  run_at_limit(state, [](std::ofstream& out) { out << '\x1A'; });
}

void BM_OnlyWhiteSpace(benchmark::State& state) {
  run_at_limit(state, [](std::ofstream& out) {
    for (int i = 0; i < 1'000'000; ++i) out << " \t\r\n";
  });
}

BENCHMARK(BM_HugeName)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMillionGames)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_100000Players)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_100001Players)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlyCtrlZ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnlyWhiteSpace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
