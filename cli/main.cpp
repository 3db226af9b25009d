// kvalmark-cli: the calculation run of the window program's button, from a
// terminal, in the working directory.
#include <cstdio>
#include <cstring>
#include <exception>

#include "calculation.hpp"
#include "ioerror.hpp"
#include "version.hpp"

namespace {

constexpr const char* usage =
    "Usage: kvalmark-cli [--help] [--version]\n"
    "\n"
    "Reads RATING.TXT in the working directory, computes every player's new\n"
    "rating and writes the ranked list to RESULTAT.TXT in the same directory.\n"
    "\n"
    "Exit status: 0 on success, 1 when the run fails, 2 on a usage error.\n";

int run() {
  try {
    const auto summary = kvalmark::calculate();
    std::printf("Wrote %d player%s to %s.\n", summary.players, summary.players == 1 ? "" : "s",
                summary.result_file.c_str());
    return 0;
  } catch (const kvalmark::ioerror& error) {
    if (error.line() > 0) {
      std::fprintf(stderr, "%s:%lld: %s.\n", kvalmark::rating_file_name,
                   static_cast<long long>(error.line()), error.what());
    } else {
      std::fprintf(stderr, "kvalmark-cli: %s.\n", error.what());
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kvalmark-cli: %s.\n", error.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  kvalmark::ignore_file_signals();
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kvalmark::program_version_text);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "kvalmark-cli: unknown argument '%s'\n\n%s", argv[1], usage);
    return 2;
  }
  return run();
}
