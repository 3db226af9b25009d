/*
 * Carries out the club's subcommands. run_club_command takes the command line, finishes a period
 * left half done, and hands the remaining words to one handler. Handlers that change the club load
 * it into the shared club_session, alter it in memory, save it and then print the lines concerned;
 * load has to come before member or save. Typed names go through typed() into the files' encoding,
 * and text from the files goes back through shown(). Refusals travel as usage_error or club_error
 * and become exit statuses in run_club_command.
 */
#include "club_commands.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "club_files.hpp"
#include "console_text.hpp"
#include "export.hpp"
#include "file_io.hpp"
#include "new_period.hpp"
#include "rating_check.hpp"
#include "rating_file.hpp"

namespace kvalmark::cli {
namespace {

namespace club = kvalmark::club;

constexpr const char* command_name = "kvalmark-cli";
// Also the status of a check that has findings, so a script can tell it from a clean file without
// reading the output.
constexpr int exit_refused = 1;
constexpr int exit_usage = 2;

// A command line that does not say what to do.
struct usage_error {
  std::string message;
};

using arguments = std::vector<std::string_view>;

// The files' text as a terminal shows it.
std::string shown(std::string_view text, club::text_encoding encoding) {
#ifdef _WIN32
  (void)encoding;
  return std::string(text);
#else
  return club::to_utf8(text, encoding);
#endif
}

// What was typed, in the files' encoding; a letter the files cannot hold is
// refused rather than changed.
std::string typed(std::string_view text, club::text_encoding encoding) {
#ifdef _WIN32
  (void)encoding;
  return std::string(text);
#else
  const auto converted = club::from_utf8(text, encoding);
  if (!converted) {
    throw club::club_error("\"" + std::string(text) +
                           "\" holds a letter the club's files (Windows-1252) cannot hold");
  }
  return *converted;
#endif
}

// A line of the files' text, as the terminal shows it.
void say(std::FILE* stream, const std::string& text, club::text_encoding encoding) {
  put_text(stream, shown(text, encoding) + "\n");
}

// The line is counted from 1, so callers pass an index plus one: index 3 prints as "file:4: ". The
// word in what, such as "removed: ", stands between the place and the text.
void echo(const char* file, std::size_t line, const std::string& text, club::text_encoding encoding,
          const char* what = "") {
  say(stdout, std::string(file) + ":" + std::to_string(line) + ": " + what + text, encoding);
}

// Holds the one copy of the club that a command works on. Handlers keep references into it, so
// what they change is what save() writes.
class club_session {
 public:
  explicit club_session(fileops& ops) : ops_(ops) {}

  // The club as the files hold it; a missing CLUB.TXT starts an empty one
  // where `may_start` (adding the first player), else it is refused.
  club::club_data& load(bool may_start = false) {
    const auto rating = club::read_whole_file(ops_, rating_file_name);
    // This holds a view into the bytes of rating, which therefore have to outlive the calls below.
    std::vector<std::string_view> extra;
    if (rating) extra.push_back(*rating);
    if (auto loaded = club::load_club(ops_, extra)) {
      club_ = std::move(*loaded);
    } else if (may_start) {
      // Nothing but the encoding is set; members and games stay empty, and no file is made until
      // save().
      club_.encoding = club::encoding_of(ops_, extra);
    } else {
      throw club::club_error(club::club_file_name, 0,
                             "File not found; add the club's players with 'kvalmark-cli player "
                             "add NAME RATING'");
    }
    // Not reached when loading throws, so the error path can tell whether club_ has an encoding
    // worth using.
    loaded_ = true;
    return club_;
  }
  club::club_data& club() { return club_; }
  bool loaded() const { return loaded_; }

  // Returns the member's index, which holds until a member before him is erased. The name is
  // converted first, because the members' names are in the files' encoding.
  std::size_t member(std::string_view name) const {
    const std::string wanted = typed(name, club_.encoding);
    const club::prefix_matcher match(club_.members, club_.encoding);
    if (const auto found = match.find(wanted)) return *found;
    throw club::club_error("no player of the club is named \"" + wanted + "\"");
  }

  // Callers pass true for the list whose lines have changed, which is not the same as the list
  // changed in memory: see the removal of a player.
  void save(bool members, bool games) { club::save_club(ops_, club_, members, games); }

  fileops& ops() { return ops_; }

 private:
  fileops& ops_;
  club::club_data club_;
  bool loaded_ = false;
};

std::int32_t rating_argument(std::string_view text) {
  if (const auto rating = club::rating_of(text)) return *rating;
  throw usage_error{"'" + std::string(text) + "' is not a rating (a whole number)"};
}

// Turns a number counted from 1 into an index: with 7 games, "7" gives 6. "0" and "abc" are usage
// errors, while "8" is a club_error, since the command is well formed and the club lacks the game.
// Testing for less than 1 first keeps a negative number from wrapping to a huge one in the cast.
std::size_t game_number(std::string_view text, const club::club_data& club) {
  const auto n = club::rating_of(text);
  if (!n || *n < 1) throw usage_error{"'" + std::string(text) + "' is not a game number"};
  if (static_cast<std::size_t>(*n) > club.games.size()) {
    throw club::club_error(club::games_file_name, 0,
                           "there is no game " + std::string(text) + "; there are " +
                               std::to_string(club.games.size()));
  }
  return static_cast<std::size_t>(*n) - 1;
}

// The count includes the subcommand's own word, so "player add NAME RATING" needs 3.
void need(const arguments& args, std::size_t count, const char* form) {
  if (args.size() != count) throw usage_error{std::string("usage: kvalmark-cli ") + form};
}

// An opponent from outside the club has no member, and an empty optional equals no index, so he
// never matches.
bool plays_in(const club::game& g, std::size_t m) {
  return g.white.member == m || g.black.member == m;
}

// The number of operands is checked before the club is loaded. Changes are echoed after save(), so
// a line on the terminal tells of a change that was saved; if saving throws, nothing is echoed.
int player_command(club_session& session, const arguments& args) {
  if (args.empty()) throw usage_error{"'player' needs add, rename, rating, remove or list"};
  const std::string_view what = args[0];
  if (what == "add") {
    need(args, 3, "player add NAME RATING");
    auto& club = session.load(true);
    const std::int32_t rating = rating_argument(args[2]);
    const std::string name = typed(args[1], club.encoding);
    // Checked while the list does not yet hold the new name.
    club::check_new_name(club.members, name, club.encoding);
    club.members.push_back({rating, name});
    session.save(true, false);
    // The new member is the last one, so the size of the list is his line number.
    echo(club::club_file_name, club.members.size(), club::club_line(club.members.back()),
         club.encoding);
  } else if (what == "rename") {
    need(args, 3, "player rename OLD NEW");
    auto& club = session.load();
    const std::size_t m = session.member(args[1]);
    const std::string name = typed(args[2], club.encoding);
    // His index goes along because he is still in the list under his old name.
    club::check_new_name(club.members, name, club.encoding, m);
    club.members[m].name = name;
    // Games refer to him by index and need no change in memory, but their lines spell out his
    // name. The games are therefore saved too if he plays in one.
    bool has_games = false;
    for (const auto& g : club.games) has_games = has_games || plays_in(g, m);
    session.save(true, has_games);
    echo(club::club_file_name, m + 1, club::club_line(club.members[m]), club.encoding);
    for (std::size_t i = 0; i < club.games.size(); ++i) {
      if (plays_in(club.games[i], m)) {
        echo(club::games_file_name, i + 1, club::game_line(club.games[i], club.members),
             club.encoding);
      }
    }
  } else if (what == "rating") {
    need(args, 3, "player rating NAME RATING");
    auto& club = session.load();
    const std::size_t m = session.member(args[1]);
    club.members[m].rating = rating_argument(args[2]);
    session.save(true, false);
    echo(club::club_file_name, m + 1, club::club_line(club.members[m]), club.encoding);
  } else if (what == "remove") {
    need(args, 2, "player remove NAME");
    auto& club = session.load();
    const std::size_t m = session.member(args[1]);
    // A game that still pointed at him would, after the erase, point at the member who took his
    // place, or past the end of the list. So a single game is enough to refuse the removal.
    for (std::size_t i = 0; i < club.games.size(); ++i) {
      if (plays_in(club.games[i], m)) {
        throw club::club_error(
            club::games_file_name, static_cast<std::int64_t>(i + 1),
            "\"" + shown(club.members[m].name, club.encoding) + "\" has games; delete them first");
      }
    }
    // Made before the erase, while his name and rating are still there to print.
    const std::string line = club::club_line(club.members[m]);
    club.members.erase(club.members.begin() + static_cast<std::ptrdiff_t>(m));
    // Games name the members by their places: those after him move up.
    for (auto& g : club.games) {
      for (auto* s : {&g.white, &g.black}) {
        // With m = 2, a game of member 5 now names 4 and one of member 1 stays as it is. Equality
        // cannot occur, since the loop above refused a player with games.
        if (s->member && *s->member > m) --*s->member;
      }
    }
    // The games are not saved, although their indexes moved: their lines carry names, and no name
    // has changed.
    session.save(true, false);
    echo(club::club_file_name, m + 1, line, club.encoding, "removed: ");
  } else if (what == "list") {
    need(args, 1, "player list");
    const auto& club = session.load();
    for (std::size_t i = 0; i < club.members.size(); ++i) {
      echo(club::club_file_name, i + 1, club::club_line(club.members[i]), club.encoding);
    }
  } else {
    throw usage_error{"unknown player command '" + std::string(what) + "'"};
  }
  return 0;
}

// [--date DATE] WHITE RESULT BLACK, the names by the command line's rule.
club::game game_from(club_session& session, arguments args) {
  auto& club = session.club();
  // Gathers the words into one line, the date first, so that typed games are read by parse_game.
  std::string text;
  if (!args.empty() && (args[0] == "--date" || args[0].starts_with("--date="))) {
    if (args[0] == "--date") {
      if (args.size() < 2) throw usage_error{"--date needs a date (YYYY-MM-DD)"};
      text = std::string(args[1]) + " ";
      args.erase(args.begin(), args.begin() + 2);
    } else {
      // "--date=" is 7 characters long, so what follows it is the date.
      text = std::string(args[0].substr(7)) + " ";
      args.erase(args.begin());
    }
    // Checks the shape alone: one word that begins with a four-digit number. An empty date has no
    // word, and one with a space inside has two, whose second part would otherwise run into the
    // name of White.
    if (club::words_of(text).size() != 1 || !club::is_number(text.substr(0, 4))) {
      throw usage_error{"--date needs a date (YYYY-MM-DD)"};
    }
  }
  // Three is the least, not the exact number: names typed without quotes arrive in pieces, so
  // two-word names on both sides make five arguments.
  if (args.size() < 3) throw usage_error{"a game needs WHITE RESULT BLACK"};
  for (const auto arg : args) text += typed(arg, club.encoding) + " ";
  const club::prefix_matcher match(club.members, club.encoding);
  return club::parse_game(text, club.members, match, club.encoding, {}, 0);
}

int game_command(club_session& session, const arguments& args) {
  if (args.empty()) throw usage_error{"'game' needs add, edit, delete or list"};
  const std::string_view what = args[0];
  // Loaded before the subcommand is looked at, so without a club even an unknown one is answered
  // with the missing file.
  auto& club = session.load();
  if (what == "add") {
    // The game is parsed before the list grows, so a refused one leaves the list as it was.
    club.games.push_back(game_from(session, {args.begin() + 1, args.end()}));
    session.save(false, true);
    echo(club::games_file_name, club.games.size(), club::game_line(club.games.back(), club.members),
         club.encoding);
  } else if (what == "edit") {
    if (args.size() < 2)
      throw usage_error{"usage: kvalmark-cli game edit N [--date DATE] WHITE RESULT BLACK"};
    const std::size_t n = game_number(args[1], club);
    club.games[n] = game_from(session, {args.begin() + 2, args.end()});
    session.save(false, true);
    echo(club::games_file_name, n + 1, club::game_line(club.games[n], club.members), club.encoding);
  } else if (what == "delete") {
    need(args, 2, "game delete N");
    const std::size_t n = game_number(args[1], club);
    // Made before the erase, which also moves the later games up: once game 3 is deleted, the old
    // game 4 is number 3.
    const std::string line = club::game_line(club.games[n], club.members);
    club.games.erase(club.games.begin() + static_cast<std::ptrdiff_t>(n));
    session.save(false, true);
    echo(club::games_file_name, n + 1, line, club.encoding, "deleted: ");
  } else if (what == "list") {
    if (args.size() > 2) throw usage_error{"usage: kvalmark-cli game list [NAME]"};
    const auto m = args.size() == 2 ? std::optional(session.member(args[1])) : std::nullopt;
    for (std::size_t i = 0; i < club.games.size(); ++i) {
      // Numbers come from the whole list even when a name narrows it, so they are the ones edit
      // and delete take.
      if (!m || plays_in(club.games[i], *m)) {
        echo(club::games_file_name, i + 1, club::game_line(club.games[i], club.members),
             club.encoding);
      }
    }
  } else {
    throw usage_error{"unknown game command '" + std::string(what) + "'"};
  }
  return 0;
}

// A write that fails leaves by an exception, so a return means that the file is in place or was
// already up to date.
int write_command(club_session& session) {
  const auto& club = session.load();
  const auto outcome = club::write_rating_file(session.ops(), club);
  if (outcome.backed_up) {
    std::printf("Kept the hand-made %s as %s.\n", rating_file_name, club::backup_file_name);
  }
  std::printf("%s %s: %zu player%s, %zu game%s.\n", rating_file_name,
              outcome.unchanged ? "is up to date" : "written", outcome.players,
              outcome.players == 1 ? "" : "s", outcome.games, outcome.games == 1 ? "" : "s");
  return 0;
}

// Zero takes the plural: "0 games", "1 game", "2 games".
std::string plural(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

void print_findings(const std::vector<club::finding>& findings, club::text_encoding encoding) {
  for (const auto& f : findings) say(stdout, club::finding_line(f), encoding);
}

// Works on the bytes of the rating file without loading the club, so it needs no club files. That
// is why the encoding is worked out here and not taken from the session.
int check_command(club_session& session) {
  const auto bytes = club::read_whole_file(session.ops(), rating_file_name);
  if (!bytes) throw club::club_error(rating_file_name, 0, "File not found");
  const auto encoding = club::encoding_of(session.ops(), {*bytes});
  const auto outcome = club::check_rating_file(*bytes, encoding);
  print_findings(outcome.findings, encoding);
  std::printf("%s: %s, %s; %s.\n", rating_file_name, plural(outcome.players, "player").c_str(),
              plural(outcome.game_lines, "game line").c_str(),
              outcome.findings.empty() ? "nothing found"
                                       : plural(outcome.findings.size(), "finding").c_str());
  return outcome.findings.empty() ? 0 : exit_refused;
}

int import_command(club_session& session) {
  // Declared outside the try so that the findings gathered before a failure can still be printed
  // in the handler. The error is then thrown on, for run_club_command to print and turn into a
  // status.
  club::check_outcome checked;
  try {
    const auto club = club::import_rating_file(session.ops(), checked);
    print_findings(checked.findings, club.encoding);
    std::printf("Wrote %s: %s, and %s: %s.\n", club::club_file_name,
                plural(club.members.size(), "player").c_str(), club::games_file_name,
                plural(club.games.size(), "game").c_str());
    return 0;
  } catch (const club::club_error&) {
    print_findings(checked.findings, checked.club.encoding);
    throw;
  }
}

void print_period(const club::period_outcome& outcome) {
  std::printf("Kept the period's files in %s; %s in the next period, with no games yet.\n",
              outcome.folder.c_str(), plural(outcome.players, "player").c_str());
}

int new_period_command(club_session& session, const arguments& args) {
  if (args.size() > 1) throw usage_error{"extra operand '" + std::string(args[1]) + "'"};
  const auto name = args.empty() ? std::nullopt : std::optional<std::string>(args[0]);
  print_period(club::start_new_period(session.ops(), name, club::today()));
  return 0;
}

// One call can write both files. The options are checked in full before the list is made, so a
// wrong command line writes nothing.
int export_command(club_session& session, const arguments& args) {
  std::optional<std::string> html;
  std::optional<std::string> csv;
  bool semicolon = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--semicolon") {
      semicolon = true;
    } else if ((arg == "--html" || arg == "--csv") && i + 1 < args.size()) {
      (arg == "--html" ? html : csv) = std::string(args[++i]);
    } else {
      throw usage_error{"usage: kvalmark-cli export --html FILE | --csv FILE [--semicolon]"};
    }
  }
  if (!html && !csv) {
    throw usage_error{"usage: kvalmark-cli export --html FILE | --csv FILE [--semicolon]"};
  }
  if (semicolon && !csv) throw usage_error{"--semicolon goes with --csv"};
  // Made once, so both files show the same ranking.
  const auto list = club::list_of_period(session.ops());
  if (html) {
    club::write_export(session.ops(), *html, club::html_page(list));
    std::printf("Wrote %s: %s.\n", html->c_str(), plural(list.ranking.size(), "player").c_str());
  }
  if (csv) {
    club::write_export(session.ops(), *csv, club::csv_text(list, semicolon ? ';' : ','));
    std::printf("Wrote %s: %s.\n", csv->c_str(), plural(list.ranking.size(), "player").c_str());
  }
  return 0;
}

// A word added here also needs its own branch in run_club_command; without one it would fall
// through to the end there and act as "rate".
constexpr const char* commands[] = {"write", "rate",   "player",     "game",
                                    "check", "import", "new-period", "export"};

bool is_command(std::string_view word) {
  for (const char* c : commands) {
    if (word == c) return true;
  }
  return false;
}

}  // namespace

// Returns nothing if the first word is not a club command, leaving the command line to the caller;
// otherwise the exit status. The flags in exact are indexed like args, so there must be at least
// argc of them. calculation_run is called for "rate" alone, and exceptions other than the two
// caught here pass through to the caller.
std::optional<int> run_club_command(int argc, char** args, const std::vector<bool>& exact,
                                    const std::function<int()>& calculation_run) {
  if (argc < 2 || !is_command(args[1])) return std::nullopt;
  const std::string_view command = args[1];
  const arguments rest(args + 2, args + argc);
  club_session session(system_fileops());
  // The files' encoding, for messages naming what they hold.
  club::text_encoding encoding = club::text_encoding::windows_1252();
  try {
    // Starts at 2 because args[1] has already matched a command. It comes before the files are
    // read, so a refusal here changes nothing.
    for (int i = 2; i < argc; ++i) {
      if (!exact[static_cast<std::size_t>(i)]) {
        throw club::club_error("\"" + std::string(args[i]) +
                               "\" holds a letter the system's code page cannot hold");
      }
    }
    // Commands such as check and import never load the session, so their error messages rely on
    // the encoding found here.
    if (const auto rating = club::read_whole_file(session.ops(), rating_file_name)) {
      encoding = club::encoding_of(session.ops(), {*rating});
    }
    // Has to come before the commands are told apart, so that none of them works on files that are
    // half moved to the next period.
    if (const auto finished = club::finish_half_done_period(session.ops())) {
      std::printf("Finished the next period begun earlier and left half done.\n");
      print_period(*finished);
    }
    if (command == "new-period") return new_period_command(session, rest);
    if (command == "export") return export_command(session, rest);
    if (command == "player") return player_command(session, rest);
    if (command == "game") return game_command(session, rest);
    // The four commands above look after their own operands; the rest take none.
    if (!rest.empty()) throw usage_error{"extra operand '" + std::string(rest.front()) + "'"};
    if (command == "write") return write_command(session);
    if (command == "check") return check_command(session);
    if (command == "import") return import_command(session);
    // What is left is "rate": the rating file is written first, so the calculation reads the club
    // as it stands now. If writing throws, the calculation does not start.
    const int written = write_command(session);
    return written != 0 ? written : calculation_run();
  } catch (const usage_error& error) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", command_name,
                 error.message.c_str(), command_name);
    return exit_usage;
  } catch (const club::club_error& error) {
    // Once loaded, the club's own encoding replaces the one guessed at the start; before that the
    // session holds just a default.
    if (session.loaded()) encoding = session.club().encoding;
    // An error tied to a file is printed as it stands; one without a file gets the command's name
    // in front.
    say(stderr, (error.file().empty() ? std::string(command_name) + ": " : "") + error.what(),
        encoding);
    return exit_refused;
  }
}

}  // namespace kvalmark::cli
