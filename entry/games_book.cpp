/*
 * Holds the club's files in memory for the games window and carries out its edits. An edit first
 * reads the files again through look_again(), finds its row in what they hold now, and becomes a
 * step with a before and an after. apply() tries the step on a copy of the club, save() writes the
 * files and takes the copy over, and the step goes on the undo stack. Undo and redo send the same
 * steps through the same apply(). Refusals come back as outcomes with words to show, built from
 * notice_ and earlier_, which the last look at the files set.
 */
#include "games_book.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "calculation.hpp"
#include "export.hpp"
#include "file_io.hpp"
#include "ioerror.hpp"
#include "rating_check.hpp"
#include "rating_file.hpp"
#include "run_words.hpp"

namespace kvalmark::entry {
namespace {

// Ends in a blank because outcome() puts the message directly after it.
constexpr const char* taken_in_words = "Took in another program's change to the files first. ";

// Just adds an s, so it fits regular words: 1 gives "1 game", 0 gives "0 games".
std::string plural(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// A message of the club library as a sentence of its own.
std::string sentence(std::string text) {
  // ASCII letters alone are raised; a message that begins with a quotation mark or a byte of
  // another letter stays as it is.
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') {
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  }
  return text;
}

// The refusal of a typed text, without the file and line the library names
// a file's own text by.
std::string refusal_words(const club::club_error& error) { return sentence(error.message() + "."); }

// The club library names the terminal's commands for the step to take; the
// games program has menu items for them.
std::string window_words(std::string message) {
  struct wording {
    std::string_view terminal, window;
  };
  constexpr wording steps[] = {
      {"write it with 'kvalmark-cli rate' first", "calculate first"},
      {"run 'kvalmark-cli rate' first", "calculate first"},
      {"run 'kvalmark-cli check' first", "import it to see what it finds"},
  };
  // Each phrase is replaced where it first occurs; a message with none of them comes back
  // unchanged.
  for (const auto& w : steps) {
    if (const auto at = message.find(w.terminal); at != std::string::npos) {
      message.replace(at, w.terminal.size(), w.window);
    }
  }
  return message;
}

// Begins in lower case because take_in() sets it after a colon; next_period() raises the first
// letter itself.
std::string period_words(const club::period_outcome& period) {
  return "kept the period's files in " + period.folder + "; " + plural(period.players, "player") +
         " in the next period, with no games yet.";
}

// An outside player's member is empty, and an empty optional equals no place, so he needs no check
// of his own.
bool plays_in(const club::game& g, std::size_t m) {
  return g.white.member == m || g.black.member == m;
}

std::size_t games_of(const club::club_data& club, std::size_t m) {
  return static_cast<std::size_t>(std::count_if(
      club.games.begin(), club.games.end(), [m](const club::game& g) { return plays_in(g, m); }));
}

// Compares keys, not spellings, and gives the first match. A caller that needs the exact spelling
// must compare the name as well, as apply() does.
std::optional<std::size_t> member_named(const club::club_data& club, std::string_view name) {
  const std::string key = club::name_key(name, club.encoding);
  for (std::size_t i = 0; i < club.members.size(); ++i) {
    if (club::name_key(club.members[i].name, club.encoding) == key) return i;
  }
  return std::nullopt;
}

// Games name members by their places: inserting or removing one moves
// those after him.
void insert_member(club::club_data& club, std::size_t place, club::member m) {
  club.members.insert(club.members.begin() + static_cast<std::ptrdiff_t>(place), std::move(m));
  // The member who stood at the place moves too, hence >=: inserting at 2 turns 2 into 3 and
  // leaves 1 alone.
  for (auto& g : club.games) {
    for (auto* s : {&g.white, &g.black}) {
      if (s->member && *s->member >= place) ++*s->member;
    }
  }
}

// The member must have no games left: a side that still named his place would then mean the member
// after him. Erasing 2 turns 3 into 2 and leaves 1 alone. apply() checks the games before it calls
// this.
void erase_member(club::club_data& club, std::size_t place) {
  club.members.erase(club.members.begin() + static_cast<std::ptrdiff_t>(place));
  for (auto& g : club.games) {
    for (auto* s : {&g.white, &g.black}) {
      if (s->member && *s->member > place) --*s->member;
    }
  }
}

// Gives bytes in the club's encoding, so callers convert them for the window. An outside player
// shows his rating first, as in "1500 carl".
std::string side_text(const club::side& s, const club::club_data& club) {
  if (s.member) return club.members[*s.member].name;
  return std::to_string(s.outside_rating) + " " + s.outside_name;
}

// The inverse of result_of_key(), so a game loaded into the entry row is read back with the same
// result.
char result_key(club::game_result result) {
  switch (result) {
    case club::game_result::white_wins: return '1';
    case club::game_result::black_wins: return '0';
    case club::game_result::draw: break;
  }
  return 'x';
}

// An empty answer stands for a key that is no result; game_of() turns it into a refusal.
std::optional<club::game_result> result_of_key(char key) {
  switch (key) {
    case '1': return club::game_result::white_wins;
    case '0': return club::game_result::black_wins;
    case 'x':
    case 'X': return club::game_result::draw;
    default: return std::nullopt;
  }
}

// A path the layers passed, in UTF-8, as the file seam takes it: the ANSI
// code page on Windows, the bytes themselves elsewhere.
std::optional<std::string> path_for_seam(const std::string& path, club::text_encoding encoding) {
#ifdef _WIN32
  // Empty where the code page lacks a letter of the path; export_list() refuses such a path.
  return club::from_utf8(path, encoding);
#else
  (void)encoding;
  return path;
#endif
}

// The name as the browser is given it; the name itself where the working
// folder cannot be told.
std::string full_path(const std::string& name) {
  // The error_code form reports failure through `error` instead of throwing a filesystem_error.
  std::error_code error;
  const auto path = std::filesystem::absolute(name, error);
  if (error) return name;
  // u8string() yields char8_t, which does not convert to std::string, so the bytes are copied one
  // by one.
  const auto u8 = path.u8string();
  return {u8.begin(), u8.end()};
}

}  // namespace

// Reads the files at once, so the rows can be asked for straight away. Files that cannot be read
// or understood leave their message in problem_.
games_book::games_book(fileops& ops, std::function<void(const std::string& path)> open_page)
    : ops_(ops), open_page_(std::move(open_page)) {
  take_in();
}

std::string games_book::utf8(std::string_view text) const {
  return club::to_utf8(text, club_.encoding);
}

games_book::bytes_seen games_book::read_files() {
  return {club::read_whole_file(ops_, club::club_file_name),
          club::read_whole_file(ops_, club::games_file_name),
          club::read_whole_file(ops_, rating_file_name)};
}

// Brings club_ in line with the files. Returns the club as it was before when CLUB.TXT or
// GAMES.TXT changed, so that a row number from the old list can still be traced. Nothing is
// returned when the bytes are the same, when just RATING.TXT changed, or when there is a problem;
// in the last case club_ keeps the last club that could be read.
std::optional<club::club_data> games_book::take_in() {
  bytes_seen now;
  try {
    // A next period that a crash left half done is finished first, as
    // every command of the club does.
    if (const auto finished = club::finish_half_done_period(ops_)) {
      notice_ =
          "Finished the next period begun earlier and left half done: " + period_words(*finished);
    }
    // Comes after the period is finished, so the bytes compared below are those that stand after
    // it.
    now = read_files();
  } catch (const club::club_error& error) {
    // Read again in full once the files read; the status line stays.
    problem_ = sentence(error.what());
    seen_ = {};
    read_ = false;
    return std::nullopt;
  }
  // Leaves problem_ as it is: files found faulty once stay refused until their bytes change.
  if (read_ && now == seen_) return std::nullopt;
  // RATING.TXT is left out on purpose: a new one leads to another parse, since it counts for the
  // encoding, but not to an earlier club for the caller.
  const bool club_changed = !read_ || now.club != seen_.club || now.games != seen_.games;
  // Noted before the parse, so that faulty bytes are not parsed again at every look.
  seen_ = now;
  read_ = true;
  // These views point into `now`, which must stay unchanged until the parse is over. RATING.TXT
  // has to go in first, because `extra` below is cut from the front.
  std::vector<std::string_view> all;
  if (now.rating) all.push_back(*now.rating);
  if (now.club) all.push_back(*now.club);
  if (now.games) all.push_back(*now.games);
  club::club_data fresh;
  try {
    if (now.club) {
      // With a RATING.TXT this is that one text, without it nothing; the other two files are
      // passed on their own.
      const std::vector<std::string_view> extra(all.begin(), all.begin() + (now.rating ? 1 : 0));
      fresh = club::club_of_bytes(
          ops_, *now.club, now.games ? std::optional<std::string_view>(*now.games) : std::nullopt,
          extra);
    } else {
      // Without CLUB.TXT the club is empty, which is no problem in itself; a GAMES.TXT with more
      // than blanks in it is, as its players would be unknown.
      fresh.encoding = club::encoding_of(ops_, all);
      fresh.has_games_file = now.games.has_value();
      if (now.games && !club::trimmed(*now.games).empty()) {
        throw club::club_error(club::games_file_name, 0,
                               "it holds games, but there is no CLUB.TXT naming the players");
      }
    }
  } catch (const club::club_error& error) {
    // club_ still holds the previous club, whose encoding may differ, so the message is converted
    // by the encoding of the bytes just read.
    problem_ = sentence(club::to_utf8(error.what(), club::encoding_of(ops_, all)));
    judge_rating_file();
    return std::nullopt;
  }
  problem_.clear();
  // Must be set before judge_rating_file(), which reads it.
  has_club_file_ = now.club.has_value();
  // Puts the new club in and keeps the old one for the caller in one move.
  auto earlier = std::exchange(club_, std::move(fresh));
  judge_rating_file();
  if (!club_changed) return std::nullopt;
  return earlier;
}

void games_book::judge_rating_file() {
  // Starts from the cautious answer; "up to date" needs a readable club, a CLUB.TXT and a
  // RATING.TXT equal byte for byte to what the club would give.
  rating_state_ = seen_.rating ? rating_file_state::out_of_date : rating_file_state::absent;
  if (!seen_.rating || !problem_.empty() || !has_club_file_) return;
  try {
    if (club::rating_text(club_) == *seen_.rating) rating_state_ = rating_file_state::up_to_date;
  } catch (const club::club_error&) {
    // A club RATING.TXT cannot hold: it is not what the files make.
  }
}

// True when the window has something new to show. The problem is compared too, since a second
// failed read leaves seen_ empty as before but may have other words. The earlier club is dropped
// here, so after a true the lists must be drawn again: the next edit takes its row numbers as
// places in the new club.
bool games_book::refresh() {
  const bytes_seen before = seen_;
  const std::string problem = problem_;
  take_in();
  return seen_ != before || problem_ != problem;
}

std::vector<game_row> games_book::game_rows() const {
  std::vector<game_row> rows;
  rows.reserve(club_.games.size());
  for (std::size_t i = 0; i < club_.games.size(); ++i) {
    const auto& g = club_.games[i];
    // Rows are numbered from 1, while the edits take the place from 0.
    rows.push_back({i + 1, g.date, utf8(side_text(g.white, club_)), club::result_text(g.result),
                    utf8(side_text(g.black, club_))});
  }
  return rows;
}

std::vector<member_row> games_book::member_rows() const {
  // Counted in one pass over the games, instead of one pass for each member.
  std::vector<std::size_t> games(club_.members.size());
  for (const auto& g : club_.games) {
    for (const auto* s : {&g.white, &g.black}) {
      if (s->member) ++games[*s->member];
    }
  }
  std::vector<member_row> rows;
  rows.reserve(club_.members.size());
  for (std::size_t i = 0; i < club_.members.size(); ++i) {
    rows.push_back({utf8(club_.members[i].name), club_.members[i].rating, games[i]});
  }
  return rows;
}

// Members with a word in their name that begins as typed, in the club's order, except that a full
// match goes to the front. Text the club's encoding cannot hold matches nobody.
std::vector<std::string> games_book::completions(std::string_view typed) const {
  const auto converted = club::from_utf8(typed, club_.encoding);
  if (!converted) return {};
  // Blanks aside too: "anna  b" is "anna b".
  const std::string wanted = club::name_key(*converted, club_.encoding);
  std::vector<std::string> found;
  for (const auto& m : club_.members) {
    const std::string key = club::name_key(m.name, club_.encoding);
    bool begins = false;
    // Tries the rest of the name from each word on. For "b" and "anna b": no match at 0, the blank
    // is at 4, and the text from 5 begins with "b". Typed text may run over a blank, since the
    // rest is not cut at the next one.
    for (std::size_t at = 0;;) {
      begins = std::string_view(key).substr(at).starts_with(wanted);
      const std::size_t blank = key.find(' ', at);
      if (begins || blank == std::string::npos) break;
      at = blank + 1;
    }
    if (!begins) continue;
    if (key == wanted) {
      found.insert(found.begin(), utf8(m.name));
    } else {
      found.push_back(utf8(m.name));
    }
  }
  return found;
}

std::string games_book::status_line() const {
  // The two escaped bytes are a middle dot in UTF-8, as the line goes to the window unconverted:
  // "1 game · RATING.TXT is up to date".
  std::string line = plural(club_.games.size(), "game") + " \xC2\xB7 RATING.TXT is ";
  switch (rating_state_) {
    case rating_file_state::up_to_date: return line + "up to date";
    case rating_file_state::out_of_date: return line + "not up to date";
    case rating_file_state::absent: break;
  }
  return line + "not written yet";
}

game_entry games_book::entry_of(std::size_t index) const {
  // A place past the end gives a blank entry instead of an error.
  if (index >= club_.games.size()) return {};
  const auto& g = club_.games[index];
  game_entry entry;
  entry.date = g.date;
  entry.result = result_key(g.result);
  const auto fill = [&](const club::side& s, std::string& name,
                        std::optional<std::int32_t>& rating) {
    if (s.member) {
      name = utf8(club_.members[*s.member].name);
    } else {
      name = utf8(s.outside_name);
      // Set for an outside player alone; game_of() asks for it when a name is not a member's.
      rating = s.outside_rating;
    }
  };
  fill(g.white, entry.white, entry.outside_white_rating);
  fill(g.black, entry.black, entry.outside_black_rating);
  return entry;
}

// Puts the notice first, then the word of another program's change, then the message. It reads
// notice_ and earlier_ as they are now, so it must be called before either is set anew.
edit_outcome games_book::outcome(bool done, std::string message) const {
  const bool taken_in = earlier_.has_value();
  std::string first = notice_.empty() ? std::string() : notice_ + " ";
  if (taken_in) first += taken_in_words;
  return {done, first + std::move(message), std::nullopt, taken_in};
}

// The first thing an edit does, because game_index() and member_index() rely on the earlier_ it
// sets. It refuses while the files have a problem, since club_ is then not what they hold and
// saving it would overwrite them.
bool games_book::look_again(edit_outcome& refusal) {
  notice_.clear();
  earlier_ = take_in();
  if (problem_.empty()) return true;
  refusal = refused(problem_);
  return false;
}

// Typed UTF-8 as the club's files hold it, with the blanks around it cut off. Empty means that
// `refusal` is filled in; a blank text is no refusal here and comes back as an empty string.
std::optional<std::string> games_book::in_files(std::string_view typed,
                                                edit_outcome& refusal) const {
  auto converted = club::from_utf8(typed, club_.encoding);
  if (!converted) {
    refusal =
        refused("\"" + std::string(typed) + "\" holds a letter the club's files cannot hold.");
    return std::nullopt;
  }
  return std::string(club::trimmed(*converted));
}

// The game the entry row names, in GAMES.TXT's own words, read by the file's
// own rules, so that it is refused for what the file would refuse.
std::optional<club::game> games_book::game_of(const game_entry& entry,
                                              edit_outcome& refusal) const {
  const auto encoding = club_.encoding;
  const auto date = in_files(entry.date, refusal);
  if (!date) return std::nullopt;
  // The date may be left out; one that is given must hold up.
  if (!date->empty() && !club::is_date(*date)) {
    refusal = refused("\"" + utf8(*date) + "\" is no date (YYYY-MM-DD).");
    return std::nullopt;
  }
  const auto result = result_of_key(entry.result);
  if (!result) {
    refusal = refused("The result is missing: 1 (white wins), x (draw) or 0 (black wins).");
    return std::nullopt;
  }
  // Grows from left to right: the date if any, white, the result, black. The calls of `side` below
  // must keep that order, as each adds to the end.
  std::string text = date->empty() ? std::string() : *date + " ";
  const auto side = [&](bool white) {
    const auto name = in_files(white ? entry.white : entry.black, refusal);
    if (!name) return false;
    const char* colour = white ? "white" : "black";
    if (name->empty()) {
      refusal = refused(std::string("The ") + colour + " player is missing.");
      return false;
    }
    // Asked before the rating, so a member is entered as one even if a rating came along, and in
    // the spelling the club has for him.
    if (const auto m = member_named(club_, *name)) {
      text += club_.members[*m].name;
      return true;
    }
    const auto rating = white ? entry.outside_white_rating : entry.outside_black_rating;
    if (!rating) {
      refusal = refused("\"" + utf8(*name) + "\" is not a member of the club.");
      // Tells this refusal apart from the others and says which side it was, so that the caller
      // can come back with a rating for that name.
      refusal.unknown = unknown_name{white, utf8(*name)};
      return false;
    }
    if (const auto fault = club::name_fault(*name, encoding)) {
      refusal = refused(sentence(utf8(*fault) + "."));
      return false;
    }
    text += std::to_string(*rating) + " " + *name;
    return true;
  };
  if (!side(true)) return std::nullopt;
  text += std::string(" ") + club::result_text(*result) + " ";
  if (!side(false)) return std::nullopt;
  try {
    // Built from the same member list that parse_game() gets, as the places it finds are places in
    // that list.
    const club::exact_matcher match(club_.members, encoding);
    return club::parse_game(text, club_.members, match, encoding, {}, 0);
  } catch (const club::club_error& error) {
    refusal = refused(utf8(refusal_words(error)));
    return std::nullopt;
  }
}

// Turns a row of the list the user saw into a place in club_. The two differ just when
// look_again() took in a change a moment ago; then `then` is the club of the old list.
std::optional<std::size_t> games_book::game_index(std::size_t index, edit_outcome& refusal) const {
  const auto& then = earlier_ ? *earlier_ : club_;
  if (index >= then.games.size()) {
    // Counts from 1 as the list does: place 7 of 5 games gives "There is no game 8; there are 5."
    refusal = refused("There is no game " + std::to_string(index + 1) + "; there are " +
                      std::to_string(club_.games.size()) + ".");
    return std::nullopt;
  }
  if (!earlier_) return index;
  // Where another program moved it, the game is found by its line: in its
  // place still, or in one other.
  const std::string line = club::game_line(then.games[index], then.members);
  const auto same = [&](std::size_t i) {
    return club::game_line(club_.games[i], club_.members) == line;
  };
  // The old place wins even if other games have the same line.
  if (index < club_.games.size() && same(index)) return index;
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < club_.games.size(); ++i) {
    if (same(i)) places.push_back(i);
  }
  // With two or more equal lines elsewhere there is no telling which one was meant, so the edit is
  // refused.
  if (places.size() == 1) return places.front();
  refusal = refused("Game " + std::to_string(index + 1) +
                    " is no longer in GAMES.TXT as it was; see the list as it is now.");
  return std::nullopt;
}

// Like game_index(), but found by name: a member who was moved or given another rating meanwhile
// is still the same one.
std::optional<std::size_t> games_book::member_index(std::size_t index,
                                                    edit_outcome& refusal) const {
  const auto& then = earlier_ ? *earlier_ : club_;
  if (index >= then.members.size()) {
    refusal = refused("There is no player " + std::to_string(index + 1) + " in the club.");
    return std::nullopt;
  }
  if (!earlier_) return index;
  const auto found = member_named(club_, then.members[index].name);
  if (!found) {
    // The name comes from the earlier club, so it is converted by that club's encoding.
    refusal = refused("\"" + club::to_utf8(then.members[index].name, then.encoding) +
                      "\" is no longer a member of the club.");
  }
  return found;
}

// Does one step to `club`, or gives the reason why not. Backwards swaps before and after, so an
// addition becomes a removal. A refusal can leave `club` partly changed, so callers hand in a
// copy. `members` and `games` tell which files have to be written.
std::optional<std::string> games_book::apply(club::club_data& club, const step& s, bool backwards,
                                             bool& members, bool& games) const {
  if (s.game) {
    const auto& from = backwards ? s.line_after : s.line_before;
    const auto& to = backwards ? s.line_before : s.line_after;
    const std::string number = std::to_string(s.place + 1);
    // A game to be changed or deleted must still have the very line the step remembers; otherwise
    // the step would hit a different game.
    if (from) {
      if (s.place >= club.games.size() ||
          club::game_line(club.games[s.place], club.members) != *from) {
        return "game " + number + " is no longer as it was";
      }
    } else if (s.place > club.games.size()) {
      // Inserting needs as many games before it as there were. Undoing the deletion of game 4,
      // place 3, with 2 games left is refused; with 3 left the game goes to the end.
      return "GAMES.TXT no longer has " + plural(s.place, "game");
    }
    if (to) {
      club::game g;
      try {
        const club::exact_matcher match(club.members, club.encoding);
        // Steps keep games as lines and parse them against the present members, since the members'
        // places may have moved since the step was made.
        g = club::parse_game(*to, club.members, match, club.encoding, {}, 0);
      } catch (const club::club_error& error) {
        return utf8(error.message());
      }
      if (from) {
        club.games[s.place] = std::move(g);
      } else {
        club.games.insert(club.games.begin() + static_cast<std::ptrdiff_t>(s.place), std::move(g));
      }
    } else {
      club.games.erase(club.games.begin() + static_cast<std::ptrdiff_t>(s.place));
    }
    games = true;
    return std::nullopt;
  }
  const auto& from = backwards ? s.member_after : s.member_before;
  const auto& to = backwards ? s.member_before : s.member_after;
  members = true;
  try {
    if (!from) {
      club::check_new_name(club.members, to->name, club.encoding);
      // A member put back returns to his old place, or to the end if the club has become shorter
      // than that.
      insert_member(club, std::min(s.place, club.members.size()), *to);
      return std::nullopt;
    }
    const auto m = member_named(club, from->name);
    // The key alone would also accept a name respelled meanwhile; the step is meant for this exact
    // spelling.
    if (!m || club.members[*m].name != from->name) {
      return "\"" + utf8(from->name) + "\" is no longer a member of the club";
    }
    if (!to) {
      // Refused because erase_member() would leave those games pointing at somebody else.
      if (const std::size_t n = games_of(club, *m); n > 0) {
        return "\"" + utf8(from->name) + "\" has " + plural(n, "game") + " now";
      }
      erase_member(club, *m);
      return std::nullopt;
    }
    // Rating and name are handled apart, and just the one that the step changes is compared.
    // Undoing a rename made at 1500 when the rating is now 1520 gives back the name and leaves
    // 1520.
    if (to->rating != from->rating) {
      if (club.members[*m].rating != from->rating) {
        return "\"" + utf8(from->name) + "\"'s rating is no longer " + std::to_string(from->rating);
      }
      club.members[*m].rating = to->rating;
    }
    if (to->name != from->name) {
      club::check_new_name(club.members, to->name, club.encoding, *m);
      club.members[*m].name = to->name;
      // The games refer to him by place and need no change in memory, but GAMES.TXT spells his
      // name out and has to be written again.
      games = games_of(club, *m) > 0;
    }
  } catch (const club::club_error& error) {
    return utf8(error.message());
  }
  return std::nullopt;
}

// Writes the files first and changes the memory after: if save_club() throws, club_ and seen_ are
// still as they were.
void games_book::save(const club::club_data& club, bool members, bool games) {
  club::save_club(ops_, club, members, games);
  // Notes the written text as seen, so that the next look does not take our own save for another
  // program's change. This holds as long as these functions give the bytes that save_club()
  // writes.
  if (members) seen_.club = club::club_text(club.members);
  if (games) seen_.games = club::games_text(club);
  has_club_file_ = has_club_file_ || members;
  club_ = club;
  // An edit can put RATING.TXT out of date, and an undo can bring it back up to date.
  judge_rating_file();
}

edit_outcome games_book::edit(const step& s, std::string done) {
  // Worked on as a copy, so a refusal leaves club_ and both stacks untouched.
  club::club_data next = club_;
  bool members = false;
  bool games = false;
  if (const auto why = apply(next, s, false, members, games)) return refused(sentence(*why + "."));
  try {
    save(next, members, games);
  } catch (const club::club_error& error) {
    return refused(utf8(error.what()));
  }
  // Noted after the save has succeeded; a new edit also ends what could be redone, as those steps
  // followed from another state.
  undo_.push_back(s);
  redo_.clear();
  return outcome(true, std::move(done));
}

edit_outcome games_book::add_game(const game_entry& entry) {
  edit_outcome refusal;
  if (!look_again(refusal)) return refusal;
  const auto g = game_of(entry, refusal);
  if (!g) return refusal;
  step s;
  // One past the last place, which apply() takes as adding at the end: with 4 games it is place 4,
  // told to the user as game 5.
  s.place = club_.games.size();
  s.line_after = club::game_line(*g, club_.members);
  return edit(s, "Added game " + std::to_string(s.place + 1) + ".");
}

edit_outcome games_book::change_game(std::size_t index, const game_entry& entry) {
  edit_outcome refusal;
  if (!look_again(refusal)) return refusal;
  const auto place = game_index(index, refusal);
  if (!place) return refusal;
  const auto g = game_of(entry, refusal);
  if (!g) return refusal;
  step s;
  s.place = *place;
  s.line_before = club::game_line(club_.games[*place], club_.members);
  s.line_after = club::game_line(*g, club_.members);
  const std::string number = std::to_string(*place + 1);
  // An entry that gives the same line writes no file and leaves no step behind that would undo
  // nothing.
  if (s.line_before == s.line_after) return outcome(true, "Game " + number + " is as it was.");
  return edit(s, "Changed game " + number + ".");
}

edit_outcome games_book::delete_game(std::size_t index) {
  edit_outcome refusal;
  if (!look_again(refusal)) return refusal;
  const auto place = game_index(index, refusal);
  if (!place) return refusal;
  // With line_after left empty, apply() erases the game.
  step s;
  s.place = *place;
  s.line_before = club::game_line(club_.games[*place], club_.members);
  return edit(s, "Deleted game " + std::to_string(*place + 1) + ".");
}

edit_outcome games_book::add_member(std::string_view name, std::int32_t rating) {
  edit_outcome refusal;
  if (!look_again(refusal)) return refusal;
  const auto converted = in_files(name, refusal);
  if (!converted) return refusal;
  step s;
  // Marks a step on a member; an empty member_before makes it an addition. Whether the name can be
  // used is left to check_new_name() in apply().
  s.game = false;
  s.place = club_.members.size();
  s.member_after = club::member{rating, *converted};
  return edit(s, "Added " + utf8(*converted) + " to the club.");
}

// The member of a row of the Players dialog, the step changing him begun.
std::optional<games_book::step> games_book::member_step(std::size_t index, edit_outcome& refusal) {
  // Has looked at the files already, so rename_member(), set_rating() and remove_member() must not
  // do so again: a second look would find no change and lose earlier_.
  if (!look_again(refusal)) return std::nullopt;
  const auto m = member_index(index, refusal);
  if (!m) return std::nullopt;
  step s;
  s.game = false;
  s.place = *m;
  s.member_before = club_.members[*m];
  // Both sides start out equal; the caller then alters the one thing it changes, and apply() acts
  // on the difference.
  s.member_after = s.member_before;
  return s;
}

edit_outcome games_book::rename_member(std::size_t index, std::string_view name) {
  edit_outcome refusal;
  auto s = member_step(index, refusal);
  if (!s) return refusal;
  const auto converted = in_files(name, refusal);
  if (!converted) return refusal;
  s->member_after->name = *converted;
  const std::size_t games = games_of(club_, s->place);
  return edit(*s, "Renamed " + utf8(s->member_before->name) + " to " + utf8(*converted) +
                      (games > 0 ? ", in his " + plural(games, "game") + " too." : "."));
}

edit_outcome games_book::set_rating(std::size_t index, std::int32_t rating) {
  edit_outcome refusal;
  auto s = member_step(index, refusal);
  if (!s) return refusal;
  s->member_after->rating = rating;
  return edit(*s, utf8(s->member_before->name) + "'s rating is " + std::to_string(rating) + ".");
}

edit_outcome games_book::remove_member(std::size_t index) {
  edit_outcome refusal;
  auto s = member_step(index, refusal);
  if (!s) return refusal;
  const std::string name = utf8(s->member_before->name);
  // Caught here to tell the user what to do; apply() has the same check for a redo, when games may
  // have been added.
  if (const std::size_t n = games_of(club_, s->place); n > 0) {
    return refused("\"" + name + "\" has " + plural(n, "game") + "; delete them first.");
  }
  s->member_after.reset();
  return edit(*s, "Removed " + name + " from the club.");
}

// Names the step by what it did at first, whichever way it is replayed: undoing an addition reads
// "Undo add game 5".
std::string games_book::step_text(const step& s) const {
  if (s.game) {
    const char* what = !s.line_before ? "add" : !s.line_after ? "delete" : "change";
    return std::string(what) + " game " + std::to_string(s.place + 1);
  }
  if (!s.member_before) return "add player " + utf8(s.member_after->name);
  if (!s.member_after) return "remove player " + utf8(s.member_before->name);
  if (s.member_before->name != s.member_after->name) {
    return "rename player " + utf8(s.member_before->name);
  }
  // Equal names leave the rating as what was changed, since a member's step changes one or the
  // other.
  return "rating of " + utf8(s.member_before->name);
}

std::string games_book::undo_text() const {
  return undo_.empty() ? "Undo" : "Undo " + step_text(undo_.back());
}

std::string games_book::redo_text() const {
  return redo_.empty() ? "Redo" : "Redo " + step_text(redo_.back());
}

// Takes the last step from one stack, applies it and moves it to the other. A refusal leaves it
// where it is, so it can be tried again.
edit_outcome games_book::replay(bool backwards) {
  auto& from = backwards ? undo_ : redo_;
  auto& to = backwards ? redo_ : undo_;
  edit_outcome refusal;
  if (!look_again(refusal)) return refusal;
  if (from.empty()) return refused(backwards ? "Nothing to undo." : "Nothing to redo.");
  // Copied, because pop_back() below destroys the original before it is put on the other stack.
  const step s = from.back();
  const std::string what = step_text(s);
  club::club_data next = club_;
  bool members = false;
  bool games = false;
  if (const auto why = apply(next, s, backwards, members, games)) {
    return refused(std::string(backwards ? "Cannot undo " : "Cannot redo ") + what + ": " + *why +
                   "; another program changed the files meanwhile.");
  }
  try {
    save(next, members, games);
  } catch (const club::club_error& error) {
    return refused(utf8(error.what()));
  }
  from.pop_back();
  to.push_back(s);
  return outcome(true, std::string(backwards ? "Undid " : "Redid ") + what + ".");
}

edit_outcome games_book::undo() { return replay(true); }
edit_outcome games_book::redo() { return replay(false); }

// Called once a RATING.TXT is written, a new period started or a file imported, so that no undo
// reaches back past these.
void games_book::clear_history() {
  undo_.clear();
  redo_.clear();
}

edit_outcome games_book::write_rating_file() {
  edit_outcome refusal;
  if (!look_again(refusal)) return refusal;
  // A missing CLUB.TXT alone is no problem to look_again(), so it has to be asked for here.
  if (!has_club_file_) {
    return refused(
        "CLUB.TXT: File not found; add the club's players first, or import a hand-made "
        "RATING.TXT.");
  }
  club::write_outcome written;
  try {
    written = club::write_rating_file(ops_, club_);
  } catch (const club::club_error& error) {
    return refused(utf8(error.what()));
  }
  clear_history();
  // What it returns is dropped, so earlier_ stays as look_again() set it and outcome() can still
  // tell of that change.
  take_in();  // RATING.TXT's new bytes, for the status line
  std::string message = written.backed_up ? "Kept the hand-made RATING.TXT as RATING.BAK. " : "";
  message += written.unchanged ? "RATING.TXT is up to date: " : "Wrote RATING.TXT: ";
  message += plural(written.players, "player") + ", " + plural(written.games, "game") + ".";
  return outcome(true, message);
}

// Writes RATING.TXT, runs the calculation on it, then makes the page to print. A failure of the
// first two ends it; one of the page just adds to the message, as the results are written by then.
calculate_outcome games_book::calculate() {
  const auto written = write_rating_file();
  if (!written.done) return {false, written.message, 0, {}};
  // Declared outside the try because the error text names the files from it.
  run_summary summary;
  try {
    ::kvalmark::calculate(summary, nullptr, ops_);
  } catch (const ioerror& error) {
    take_in();
    return {false, club::run_error_text(error, summary), 0, {}};
  } catch (const std::exception& error) {
    take_in();
    return {false, std::string(error.what()) + ".", 0, {}};
  }
  calculate_outcome outcome{true, {}, static_cast<std::size_t>(summary.players), {}};
  outcome.message =
      "Wrote " + plural(outcome.players, "player") + " to " + summary.result_file + ".";
  try {
    const auto list = club::list_of_period(ops_);
    club::write_export(ops_, list_page_name, club::html_page(list));
    // Set after the page is written; left empty it keeps the browser from being opened below.
    outcome.page = full_path(list_page_name);
  } catch (const club::club_error& error) {
    outcome.message += " The list to print is not written: " + window_words(utf8(error.what()));
  }
  take_in();
  // Comes last, when the state is settled; the function may be empty, and calling an empty one
  // would throw.
  if (!outcome.page.empty() && open_page_) open_page_(outcome.page);
  return outcome;
}

edit_outcome games_book::next_period(const std::string& today) {
  edit_outcome refusal;
  if (!look_again(refusal)) return refusal;
  club::period_outcome period;
  try {
    period = club::start_new_period(ops_, std::nullopt, today);
  } catch (const club::club_error& error) {
    return refused(window_words(utf8(error.what())));
  }
  clear_history();
  // Made before the files are read again, as take_in() can put a new notice in place of the one
  // this message should carry.
  const auto done = outcome(true, sentence(period_words(period)));
  take_in();
  return done;
}

edit_outcome games_book::import_rating_file(std::vector<std::string>& findings) {
  findings.clear();
  notice_.clear();
  // Used in place of look_again() because a problem in the present files must not stop an import,
  // which writes both CLUB.TXT and GAMES.TXT.
  earlier_ = take_in();
  club::check_outcome checked;
  // Called on success and on failure alike, so the user sees the findings in both cases. They are
  // converted by the encoding of the checked file, which need not be that of club_.
  const auto list_findings = [&] {
    for (const auto& f : checked.findings) {
      findings.push_back(club::to_utf8(club::finding_line(f), checked.club.encoding));
    }
  };
  club::club_data imported;
  try {
    imported = club::import_rating_file(ops_, checked);
  } catch (const club::club_error& error) {
    list_findings();
    return refused(club::to_utf8(error.what(), checked.club.encoding));
  }
  list_findings();
  clear_history();
  const auto done =
      outcome(true, "Wrote CLUB.TXT: " + plural(imported.members.size(), "player") +
                        ", and GAMES.TXT: " + plural(imported.games.size(), "game") + ".");
  take_in();
  return done;
}

edit_outcome games_book::export_list(const std::string& path, bool csv, bool semicolon) {
  // Forgets what the last look found: nothing is looked at here, and outcome() would otherwise
  // repeat old words. The list comes from the files through list_of_period(), not from club_.
  earlier_.reset();
  notice_.clear();
  const auto name = path_for_seam(path, club_.encoding);
  if (!name) return refused("\"" + path + "\" holds a letter the system cannot name a file by.");
  try {
    const auto list = club::list_of_period(ops_);
    // The choice of semicolon counts for CSV alone; the page ignores it.
    club::write_export(ops_, *name,
                       csv ? club::csv_text(list, semicolon ? ';' : ',') : club::html_page(list));
    return outcome(true, "Wrote " + path + ": " + plural(list.ranking.size(), "player") + ".");
  } catch (const club::club_error& error) {
    return refused(window_words(utf8(error.what())));
  }
}

}  // namespace kvalmark::entry
