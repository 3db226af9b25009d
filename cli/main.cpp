// kvalmark-cli: the calculation run of the window program's button, from a
// terminal, in the working directory.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "calculation.hpp"
#include "club_commands.hpp"
#include "console_text.hpp"
#include "ioerror.hpp"
#include "playertable.hpp"
#include "program_identity.hpp"
#include "run_words.hpp"

namespace {

// The command's own name, which its messages begin with; the program it
// belongs to is kvalmark::program_name.
constexpr const char* command_name = "kvalmark-cli";

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

void print_help() {
  std::printf(
      "Usage: %s [OPTION]...\n"
      "  or:  %s COMMAND [ARGUMENT]...\n"
      "Read RATING.TXT in the working directory, compute every player's new rating\n"
      "and write the ranked list to RESULTAT.TXT in the same directory.\n"
      "\n"
      "  -q, --quiet     print no warnings about the rating file\n"
      "  -h, --help      display this help and exit\n"
      "  -V, --version   output version information and exit\n"
      "\n"
      "Commands over the club's players (CLUB.TXT) and the period's games\n"
      "(GAMES.TXT), each game entered once:\n"
      "  player add NAME RATING        add a player at the end of the club\n"
      "  player rename OLD NEW         rename a player, in his games too\n"
      "  player rating NAME RATING     set a player's present rating\n"
      "  player remove NAME            remove a player who has no games\n"
      "  player list                   list the club's players\n"
      "  game add [--date YYYY-MM-DD] WHITE RESULT BLACK\n"
      "                                add a game; RESULT is 1-0, 0-1 or x-x\n"
      "  game edit N [--date YYYY-MM-DD] WHITE RESULT BLACK\n"
      "                                replace game number N\n"
      "  game delete N                 delete game number N\n"
      "  game list [NAME]              list the games, or one player's\n"
      "  write                         write RATING.TXT from CLUB.TXT and GAMES.TXT\n"
      "  rate                          write, then run as without a command\n"
      "  check                         check a hand-made RATING.TXT, changing nothing\n"
      "  import                        make CLUB.TXT and GAMES.TXT from a checked\n"
      "                                RATING.TXT\n"
      "  new-period [NAME]             keep the period's files in the folder NAME\n"
      "                                (today's date by default) and start the next\n"
      "                                at the new ratings\n"
      "  export --html FILE | --csv FILE [--semicolon]\n"
      "                                write the ranking and the games as a page to\n"
      "                                print, or the ranking for a spreadsheet\n"
      "A name may be given by the beginnings of its words (\"ann b\" for Anna Berg),\n"
      "case aside, where no other player's name begins so. A player from outside\n"
      "the club is given as his rating and name (\"2105 Jan Gast\").\n"
      "\n"
      "Exit status: 0 on success, 1 when the run fails, a command is refused or\n"
      "the check finds something, 2 on a usage error.\n"
      "\n"
      "Report faults on the Kvalmark home page: <%s>\n",
      command_name, command_name, kvalmark::home_page);
}

void print_version() {
  std::printf("%s (%s) %s\n%s\n%s\n", command_name, kvalmark::program_name,
              kvalmark::program_version, kvalmark::copyright_line, kvalmark::license_line);
  std::fputs(
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n",
      stdout);
}

[[nodiscard]] int usage_error() {
  std::fprintf(stderr, "Try '%s --help' for more information.\n", command_name);
  return exit_usage;
}

// Prints each warning as the run meets it, in the compilers' form.
class warning_printer final : public kvalmark::run_listener {
 public:
  warning_printer(const kvalmark::run_summary& summary, bool quiet)
      : summary_(summary), quiet_(quiet) {}
  void warning(const kvalmark::run_warning& warning) override {
    if (quiet_) return;
    std::fprintf(stderr, "%s:%lld: warning: %s\n", summary_.rating_file.c_str(),
                 static_cast<long long>(warning.line), kvalmark::warning_text(warning).c_str());
  }

 private:
  const kvalmark::run_summary& summary_;
  bool quiet_;
};

void print_error(const kvalmark::ioerror& error, const kvalmark::run_summary& summary) {
  const std::string text = kvalmark::club::run_error_text(error, summary);
  if (error.line() > 0) {
    std::fprintf(stderr, "%s:%lld: %s\n", error.file().c_str(),
                 static_cast<long long>(error.line()), text.c_str());
  } else if (!error.file().empty()) {
    std::fprintf(stderr, "%s: %s: %s\n", command_name, error.file().c_str(), text.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", command_name, text.c_str());
  }
}

// A command that converts the file with what the system has. Windows
// PowerShell comes with every Windows 10 and 11, and its Get-Content and
// Set-Content read and write the system's code page, which the file is in.
std::string lf_conversion(const std::string& file) {
#ifdef _WIN32
  return "powershell -Command \"(Get-Content " + file + ") | Set-Content " + file + "\"";
#else
  return "unix2dos " + file + " (or: sed -i 's/$/\\r/' " + file + ")";
#endif
}

// The likeliest first failure: a file saved by an editor that ends its lines
// in LF only.
void print_lf_hint(const std::string& file) {
  std::fprintf(stderr,
               "%s: %s: its lines end in LF only, which this format does not read as line "
               "ends; convert it with: %s\n",
               command_name, file.c_str(), lf_conversion(file).c_str());
}

int run(bool quiet) {
  kvalmark::run_summary summary;
  warning_printer printer(summary, quiet);
  try {
    kvalmark::calculate(summary, &printer);
    std::printf("Wrote %d player%s to %s.\n", summary.players, summary.players == 1 ? "" : "s",
                summary.result_file.c_str());
    return 0;
  } catch (const kvalmark::ioerror& error) {
    print_error(error, summary);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s.\n", command_name, error.what());
  }
  if (summary.lf_line_ends_only) print_lf_hint(summary.rating_file);
  return exit_failure;
}

// Closes the stream; true when every write to it arrived. errno is 0 when
// only an earlier write failed, whose errno is lost by now.
bool close_stream(std::FILE* stream) {
  const bool earlier_failure = std::ferror(stream) != 0;
  errno = 0;
  const bool close_failure = std::fclose(stream) != 0;
  if (!close_failure) errno = 0;
  return !earlier_failure && !close_failure;
}

// As the GNU tools do at exit: output that did not arrive is a failure, said
// on stderr while stderr still works.
int close_standard_streams(int status) {
  if (!close_stream(stdout)) {
    const int error = errno;
    if (error != 0) {
      std::fprintf(stderr, "%s: write error: %s\n", command_name, std::strerror(error));
    } else {
      std::fprintf(stderr, "%s: write error\n", command_name);
    }
    status = exit_failure;
  }
  if (!close_stream(stderr)) status = exit_failure;
  return status;
}

constexpr const char* short_options = "qhV";
constexpr option long_options[] = {
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The options of that name, or else those it is the beginning of.
std::vector<const option*> long_options_named(std::string_view name) {
  std::vector<const option*> found;
  for (const option* o = long_options; o->name; ++o) {
    if (name == o->name) return {o};
    if (std::string_view(o->name).starts_with(name)) found.push_back(o);
  }
  return found;
}

// The first wrong option, in the words of glibc's getopt_long: MinGW's has
// words of its own, and the messages are the same on every system.
void print_option_error(int argc, char** args) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") return;
    if (arg.starts_with("--")) {
      const auto equals = arg.find('=');
      const auto named = long_options_named(arg.substr(2, equals - 2));
      if (named.empty()) {
        std::fprintf(stderr, "%s: unrecognized option '%s'\n", command_name, args[i]);
        return;
      }
      if (named.size() > 1) {
        std::fprintf(stderr, "%s: option '%s' is ambiguous; possibilities:", command_name, args[i]);
        for (const option* o : named) std::fprintf(stderr, " '--%s'", o->name);
        std::fputc('\n', stderr);
        return;
      }
      if (equals != std::string_view::npos) {
        std::fprintf(stderr, "%s: option '--%s' doesn't allow an argument\n", command_name,
                     named.front()->name);
        return;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      for (const char c : arg.substr(1)) {
        if (!std::strchr(short_options, c)) {
          std::fprintf(stderr, "%s: invalid option -- '%c'\n", command_name, c);
          return;
        }
      }
    }
  }
}

// The first of --help and --version, wherever it stands, even behind a
// wrong option or an operand; 0 when there is neither.
int answer_asked_for(int argc, char** args) {
  opterr = 0;  // print_option_error says what is wrong
  int answer = 0;
  for (int c; (c = getopt_long(argc, args, short_options, long_options, nullptr)) != -1;) {
    if ((c == 'h' || c == 'V') && answer == 0) answer = c;
  }
  optind = 0;  // starts getopt_long afresh, in glibc and MinGW alike
  return answer;
}

int parse_and_run(int argc, char** argv, const std::vector<bool>& exact) {
  // getopt_long names the program by argv[0]; its messages name it as ours
  // do, whatever path it was started by.
  std::string name = command_name;
  std::vector<char*> args{name.data()};
  if (argc > 1) args.insert(args.end(), argv + 1, argv + argc);
#ifdef _WIN32
  // "/?" is how a Windows console program is asked for its help; after "--"
  // it is an operand like any other.
  std::string help = "--help";
  for (auto arg = args.begin() + 1; arg != args.end() && std::string_view(*arg) != "--"; ++arg) {
    if (std::string_view(*arg) == "/?") *arg = help.data();
  }
#endif
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);

  if (const auto status =
          kvalmark::cli::run_club_command(argc, args.data(), exact, [] { return run(false); })) {
    return *status;
  }

  switch (answer_asked_for(argc, args.data())) {
    case 'h': print_help(); return 0;
    case 'V': print_version(); return 0;
  }
  bool quiet = false;
  for (int c; (c = getopt_long(argc, args.data(), short_options, long_options, nullptr)) != -1;) {
    if (c == 'q') {
      quiet = true;
    } else {
      print_option_error(argc, args.data());
      return usage_error();
    }
  }
  if (optind < argc) {
    std::fprintf(stderr, "%s: extra operand '%s'\n", command_name, args[optind]);
    return usage_error();
  }
  return run(quiet);
}

}  // namespace

#ifdef _WIN32
// The arguments as typed, in the ANSI code page the files are in; a
// command refuses one that the code page cannot hold as typed.
int wmain(int argc, wchar_t** argv) {
  if (!kvalmark::open_standard_streams()) return exit_failure;
  kvalmark::ignore_file_signals();
  const auto converted = kvalmark::cli::ansi_arguments(argc, argv);
  std::vector<char*> args;
  std::vector<bool> exact;
  std::vector<std::string> texts;
  texts.reserve(converted.size());
  for (const auto& arg : converted) {
    texts.push_back(arg.text);
    exact.push_back(arg.exact);
  }
  for (auto& text : texts) args.push_back(text.data());
  args.push_back(nullptr);
  return close_standard_streams(parse_and_run(argc, args.data(), exact));
}
#else
int main(int argc, char** argv) {
  if (!kvalmark::open_standard_streams()) return exit_failure;
  kvalmark::ignore_file_signals();
  return close_standard_streams(parse_and_run(argc, argv, std::vector<bool>(argc, true)));
}
#endif
