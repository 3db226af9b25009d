// Times two commands in turn, pair after pair, and prints the median of the
// pairs' ratios: on a noisy machine a slow spell then hits both commands of
// a pair alike, where the ratio of two separate means would take it whole.
//   kvalmark_pair_timer PAIRS COMMAND... -- REFERENCE...
// Run it under taskset, so that both commands share one core.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The wall time of one run in milliseconds, its output thrown away.
double time_one(const std::vector<char*>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, command[0], &actions, nullptr, command.data(), environ) != 0) {
    std::fprintf(stderr, "pair_timer: cannot start %s\n", command[0]);
    std::exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "pair_timer: %s failed\n", command[0]);
    std::exit(2);
  }
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 0;
  std::vector<char*> command, reference;
  auto* into = &command;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0 && into == &command) {
      into = &reference;
    } else {
      into->push_back(argv[i]);
    }
  }
  if (pairs < 1 || command.empty() || reference.empty()) {
    std::fprintf(stderr, "usage: %s PAIRS COMMAND... -- REFERENCE...\n", argv[0]);
    return 2;
  }
  command.push_back(nullptr);
  reference.push_back(nullptr);
  for (int i = 0; i < 5; ++i) time_one(command), time_one(reference);  // a warm cache
  std::vector<double> ratios, times, reference_times;
  for (int i = 0; i < pairs; ++i) {
    // Each goes first in every other pair, so that neither always follows the other.
    const bool command_first = i % 2 == 0;
    const double first = time_one(command_first ? command : reference);
    const double second = time_one(command_first ? reference : command);
    times.push_back(command_first ? first : second);
    reference_times.push_back(command_first ? second : first);
    ratios.push_back(times.back() / reference_times.back());
  }
  std::printf("%d pairs: %.2f ms against %.2f ms (medians)\n", pairs, quantile(times, 0.5),
              quantile(reference_times, 0.5));
  std::printf("ratio: median %.2f, quartiles %.2f to %.2f\n", quantile(ratios, 0.5),
              quantile(ratios, 0.25), quantile(ratios, 0.75));
}
