// Times commands in turn, round after round, and prints the median of each
// round's ratios to the last command, the reference: on a noisy machine a
// slow spell then hits the commands of a round alike, where the ratio of two
// separate means would take it whole.
//   kvalmark_pair_timer ROUNDS [--result absent|synced] COMMAND... [-- COMMAND...] -- REFERENCE...
// With three commands or more the first is also set against the second,
// round by round. --result names the state RESULTAT.TXT in the working
// directory is in when each command but the reference starts: removed, or
// left from the run before and on the disk (fsync), not only in the cache.
// Run it under taskset, so that all the commands share one core.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

enum class result_state { as_left, absent, synced };

constexpr const char* result_file = "RESULTAT.TXT";

void prepare(result_state state) {
  if (state == result_state::absent) {
    if (::unlink(result_file) != 0 && errno != ENOENT) {
      std::perror("pair_timer: unlink RESULTAT.TXT");
      std::exit(2);
    }
  } else if (state == result_state::synced) {
    const int file = ::open(result_file, O_RDONLY);
    if (file < 0) return;  // the first run makes it
    ::fsync(file);
    ::close(file);
  }
}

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

void print_ratios(const char* what, const std::vector<double>& ratios) {
  std::printf("%s: median %.2f, quartiles %.2f to %.2f\n", what, quantile(ratios, 0.5),
              quantile(ratios, 0.25), quantile(ratios, 0.75));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
  int first = 2;
  result_state state = result_state::as_left;
  if (argc > first + 1 && std::strcmp(argv[first], "--result") == 0) {
    const std::string name = argv[first + 1];
    state = name == "absent" ? result_state::absent : result_state::synced;
    if (name != "absent" && name != "synced") first = argc;  // refused below
    first += 2;
  }
  std::vector<std::vector<char*>> commands(1);
  for (int i = first; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[i]);
    }
  }
  const bool complete = std::none_of(commands.begin(), commands.end(),
                                     [](const auto& command) { return command.empty(); });
  if (rounds < 1 || commands.size() < 2 || !complete) {
    std::fprintf(stderr,
                 "usage: %s ROUNDS [--result absent|synced] COMMAND... [-- COMMAND...] -- "
                 "REFERENCE...\n",
                 argv[0]);
    return 2;
  }
  for (auto& command : commands) command.push_back(nullptr);
  const std::size_t count = commands.size();
  const std::size_t reference = count - 1;
  const auto run = [&](std::size_t which) {
    if (which != reference) prepare(state);
    return time_one(commands[which]);
  };
  for (int i = 0; i < 5; ++i) {
    for (std::size_t c = 0; c < count; ++c) run(c);  // a warm cache
  }
  std::vector<std::vector<double>> times(count), ratios(count);
  std::vector<double> first_to_second;
  for (int i = 0; i < rounds; ++i) {
    // Each round starts one command further on, so that none always follows another.
    std::vector<double> round(count);
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t c = (static_cast<std::size_t>(i) + k) % count;
      round[c] = run(c);
    }
    for (std::size_t c = 0; c < count; ++c) {
      times[c].push_back(round[c]);
      ratios[c].push_back(round[c] / round[reference]);
    }
    if (count > 2) first_to_second.push_back(round[0] / round[1]);
  }
  std::printf("%d rounds, medians:", rounds);
  for (std::size_t c = 0; c < count; ++c) {
    std::printf(" %s %.2f ms%s", commands[c][0], quantile(times[c], 0.5),
                c + 1 < count ? ";" : "\n");
  }
  for (std::size_t c = 0; c < reference; ++c) {
    print_ratios(count > 2 ? (std::string("ratio of ") + commands[c][0]).c_str() : "ratio",
                 ratios[c]);
  }
  if (count > 2) print_ratios("first to second", first_to_second);
}
