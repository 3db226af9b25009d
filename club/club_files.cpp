/*
 * Turns the text of the club and games files into members and games and back, and refuses what it
 * cannot read with a club_error that carries the file and line. Members are parsed first, because
 * a game holds its club players as indexes into the members vector, found through a matcher.
 * Saving reads its own games text back through the same parser, then writes the new files beside
 * the old ones before either is put in place.
 */
#include "club_files.hpp"

#include <algorithm>
#include <map>

#include "file_io.hpp"

namespace kvalmark::club {
namespace {

std::string where(const std::string& file, std::int64_t line) {
  if (file.empty()) return {};
  return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

// Being noreturn, it may end a function that returns a value, as in parse_side, and the code after
// a check can rely on what was checked.
[[noreturn]] void fail(const std::string& file, std::int64_t line, const std::string& message) {
  throw club_error(file, line, message);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Wider than is_date, so that a mistyped date such as 2024-2-30 is reported as a bad date and not
// read as the start of White's name. The minimum of eight characters keeps a result such as 1-0
// out.
bool looks_like_date(std::string_view word) {
  return word.size() >= 8 && is_digit(word[0]) && word.find('-') != std::string_view::npos &&
         std::all_of(word.begin(), word.end(), [](char c) { return is_digit(c) || c == '-'; });
}

// The side's text: a member's name, or a rating and the name of a player
// from outside the club.
side parse_side(std::string_view text, const char* colour, const std::vector<member>& members,
                const member_matcher& match, text_encoding encoding, const std::string& file,
                std::int64_t line) {
  text = trimmed(text);
  if (text.empty()) fail(file, line, std::string("the ") + colour + " player is missing");
  const auto words = words_of(text);
  // A number as the first word decides that this is a player from outside: "2105 Jan Gast" gives
  // the rating 2105 and the name "Jan Gast".
  if (is_number(words.front())) {
    const auto rating = rating_of(words.front());
    if (!rating) fail(file, line, "the rating " + std::string(words.front()) + " is out of range");
    const std::string_view name = trimmed(text.substr(words.front().size()));
    if (name.empty()) fail(file, line, "no name after the rating " + std::string(words.front()));
    if (const auto fault = name_fault(name, encoding)) fail(file, line, *fault);
    if (match.find_exactly(name)) {
      fail(file, line,
           "\"" + std::string(name) + "\" is a member; a member is written without a rating");
    }
    // A reader of RATING.TXT takes the longest member's name the text after
    // a rating begins with for the opponent.
    for (const auto word : words_of(name)) {
      // The words are views into name, so the end of each, measured from the start of name, gives
      // a longer beginning each time: for "Jan Gast Berg" first "Jan", then "Jan Gast". The whole
      // name was looked up above and is left out by the size test.
      const std::string_view begin =
          name.substr(0, static_cast<std::size_t>(word.data() + word.size() - name.data()));
      if (begin.size() < name.size() && match.find_exactly(begin)) {
        fail(file, line,
             "\"" + std::string(name) + "\" begins with the name of the member \"" +
                 std::string(begin) + "\"; a reader of RATING.TXT would take him for that member");
      }
    }
    return {std::nullopt, *rating, std::string(name)};
  }
  // A prefix_matcher may throw from this call itself, when the text fits several members. The
  // outside rating and name stay unset for a member.
  if (const auto found = match.find(text)) return {found, 0, {}};
  (void)members;
  fail(file, line,
       "\"" + std::string(text) + "\" is not a member of the club (" + club_file_name +
           "); a player from outside it is written as his rating and name");
}

}  // namespace

// The shape is checked before the numbers: once the eight places are known to be digits, std::stoi
// cannot throw, and the month is checked before it indexes days. 2024-02-29 passes, as 2024 is a
// leap year and the limit becomes 28 + 1; 1900-02-29 fails, as 1900 divides by 100 but not by 400.
bool is_date(std::string_view word) {
  if (word.size() != 10 || word[4] != '-' || word[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(word[i])) return false;
  }
  const int year = std::stoi(std::string(word.substr(0, 4)));
  const int month = std::stoi(std::string(word.substr(5, 2)));
  const int day = std::stoi(std::string(word.substr(8, 2)));
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// what() gives the place, the message and a full stop, while message_ keeps the bare words. The
// base class is initialised first, so where() reads file before it is moved from.
club_error::club_error(std::string file, std::int64_t line, const std::string& message)
    : std::runtime_error(where(file, line) + message + "."),
      file_(std::move(file)),
      line_(line),
      message_(message) {}

// A line ends at CR LF, a lone CR or a lone LF.
std::vector<text_line> lines_of(std::string_view bytes) {
  std::vector<text_line> lines;
  std::int64_t number = 1;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t stop = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    lines.push_back({number++, bytes.substr(at, stop - at)});
    at = stop;
    if (at < bytes.size()) at += bytes.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  }
  return lines;
}

// except is the index of a member whose own name is not held against the new one, so that a rename
// may change just case or blanks. When it is empty, i == except is false for each member and all
// are compared.
void check_new_name(const std::vector<member>& members, std::string_view name,
                    text_encoding encoding, std::optional<std::size_t> except) {
  if (const auto fault = name_fault(name, encoding)) fail({}, 0, *fault);
  const std::string key = name_key(name, encoding);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i == except || name_key(members[i].name, encoding) != key) continue;
    fail(club_file_name, static_cast<std::int64_t>(i + 1),
         "\"" + std::string(name) + "\" is, case and blanks aside, the name of \"" +
             members[i].name + "\" already");
  }
}

// The first word is the rating and the rest of the line the name. Members keep the order of the
// file, and games refer to them by that position, so a change of order or a removal must be
// carried over to the indexes in the games.
std::vector<member> parse_club(std::string_view bytes, text_encoding encoding) {
  std::vector<member> members;
  std::map<std::string, std::int64_t> lines_by_key;
  for (const auto& line : lines_of(bytes)) {
    const std::string_view text = trimmed(line.text);
    // A blank line makes no member but keeps its number, so later messages still point at the
    // right line.
    if (text.empty()) continue;
    const auto words = words_of(text);
    const auto rating = rating_of(words.front());
    if (!rating) {
      fail(club_file_name, line.number,
           "the line does not begin with a rating (a whole number from -2147483648 to "
           "2147483647)");
    }
    const std::string_view name = trimmed(text.substr(words.front().size()));
    if (const auto fault = name_fault(name, encoding)) fail(club_file_name, line.number, *fault);
    // emplace leaves an existing entry as it is, so on a duplicate place->second is the line where
    // the name first stood.
    const auto [place, fresh] = lines_by_key.emplace(name_key(name, encoding), line.number);
    if (!fresh) {
      fail(club_file_name, line.number,
           "\"" + std::string(name) + "\" is, case and blanks aside, the name on line " +
               std::to_string(place->second) + " already");
    }
    members.push_back({*rating, std::string(name)});
  }
  return members;
}

// The map holds positions as they were at construction, so a matcher has to be built again after
// the members change.
exact_matcher::exact_matcher(const std::vector<member>& members, text_encoding encoding)
    : encoding_(encoding) {
  for (std::size_t i = 0; i < members.size(); ++i)
    places_.emplace(folded(members[i].name, encoding), i);
}

std::optional<std::size_t> exact_matcher::find(std::string_view name) const {
  const auto found = places_.find(folded(name, encoding_));
  if (found == places_.end()) return std::nullopt;
  return found->second;
}

prefix_matcher::prefix_matcher(const std::vector<member>& members, text_encoding encoding)
    : members_(members), encoding_(encoding), exact_(members, encoding) {}

// Compares word by word from the first: "ann b" finds "Anna Berg" but not "Berg Anna", and "ann"
// alone finds her too, as further words of the member's name are not looked at. No match gives
// nothing; several matches throw, so no member is picked by chance.
std::optional<std::size_t> prefix_matcher::find(std::string_view name) const {
  // A whole name wins first. Otherwise "Ann Berg" could not be chosen in a club that also has "Ann
  // Bergman".
  if (const auto whole = exact_.find(name)) return whole;
  const std::string wanted = folded(name, encoding_);
  const auto typed = words_of(wanted);
  // With no words typed the loop below would accept each member.
  if (typed.empty()) return std::nullopt;
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    // The folded name needs a variable of its own, because the words taken from it are views into
    // it.
    const std::string own = folded(members_[i].name, encoding_);
    const auto words = words_of(own);
    if (words.size() < typed.size()) continue;
    bool begins = true;
    for (std::size_t w = 0; w < typed.size() && begins; ++w)
      begins = words[w].starts_with(typed[w]);
    if (begins) found.push_back(i);
  }
  if (found.empty()) return std::nullopt;
  if (found.size() > 1) {
    std::string names;
    for (const std::size_t i : found)
      names += (names.empty() ? "\"" : ", \"") + members_[i].name + "\"";
    fail({}, 0, "\"" + std::string(name) + "\" may be any of " + names + "; type more of the name");
  }
  return found.front();
}

// The line is read as an optional date, White, the result and Black. Names may have several words
// and carry no quotes, so the first word that reads as a result is what separates the two sides.
game parse_game(std::string_view text, const std::vector<member>& members,
                const member_matcher& match, text_encoding encoding, const std::string& file,
                std::int64_t line) {
  game g;
  text = trimmed(text);
  auto words = words_of(text);
  if (!words.empty() && looks_like_date(words.front())) {
    if (!is_date(words.front())) {
      fail(file, line, "\"" + std::string(words.front()) + "\" is no date (YYYY-MM-DD)");
    }
    g.date = words.front();
    // White's side is cut from the start of text, so a date left there would become part of his
    // name.
    text = trimmed(text.substr(words.front().size()));
    words.erase(words.begin());
  }
  const auto result_word = std::find_if(words.begin(), words.end(), [&](std::string_view w) {
    return result_of(w, encoding).has_value();
  });
  if (result_word == words.end()) fail(file, line, "no result (1-0, 0-1 or x-x)");
  g.result = *result_of(*result_word, encoding);
  // The words point into text, so the difference is an offset: in "Anna Berg 1-0 Jan Holm" it is
  // 10, White gets the first 10 characters and Black those from 13 on. parse_side trims the
  // blanks.
  const auto split = static_cast<std::size_t>(result_word->data() - text.data());
  g.white = parse_side(text.substr(0, split), "white", members, match, encoding, file, line);
  g.black = parse_side(text.substr(split + result_word->size()), "black", members, match, encoding,
                       file, line);
  if (!g.white.member && !g.black.member) {
    fail(file, line, "a game has at most one player from outside the club");
  }
  // Indexes are compared, not the typed text, so "ann b" against "Anna Berg" is caught as well.
  if (g.white.member && g.white.member == g.black.member) {
    fail(file, line, "\"" + members[*g.white.member].name + "\" cannot play himself");
  }
  return g;
}

std::vector<game> parse_games(std::string_view bytes, const std::vector<member>& members,
                              text_encoding encoding) {
  std::vector<game> games;
  // The file must give members' names in full. A shortened name could come to mean someone else
  // once another member joins.
  const exact_matcher match(members, encoding);
  for (const auto& line : lines_of(bytes)) {
    if (trimmed(line.text).empty()) continue;
    games.push_back(parse_game(line.text, members, match, encoding, games_file_name, line.number));
  }
  return games;
}

namespace {

// Each line appended to the file's text where it is made: a file of many
// lines takes no allocation of its own for each.
void append_club_line(std::string& text, const member& m) {
  text += std::to_string(m.rating);
  text += ' ';
  text += m.name;
}

// A member's name is looked up at the time of writing, so a rename in members reaches his games
// without touching them. The index is not checked and must be valid for the members passed in.
void append_side(std::string& text, const side& s, const std::vector<member>& members) {
  if (s.member) {
    text += members[*s.member].name;
    return;
  }
  text += std::to_string(s.outside_rating);
  text += ' ';
  text += s.outside_name;
}

// Writes the order parse_game reads: date if there is one, White, result, Black.
void append_game_line(std::string& text, const game& g, const std::vector<member>& members) {
  if (!g.date.empty()) {
    text += g.date;
    text += ' ';
  }
  append_side(text, g.white, members);
  text += ' ';
  text += result_text(g.result);
  text += ' ';
  append_side(text, g.black, members);
}

}  // namespace

std::string club_line(const member& m) {
  std::string line;
  append_club_line(line, m);
  return line;
}

std::string game_line(const game& g, const std::vector<member>& members) {
  std::string line;
  append_game_line(line, g, members);
  return line;
}

std::string club_text(const std::vector<member>& members) {
  std::string text;
  for (const auto& m : members) {
    append_club_line(text, m);
    text += "\r\n";
  }
  return text;
}

std::string games_text(const club_data& club) {
  std::string text;
  for (const auto& g : club.games) {
    append_game_line(text, g, club.members);
    text += "\r\n";
  }
  return text;
}

club_data club_of_bytes(fileops& ops, std::string_view club_bytes,
                        const std::optional<std::string_view>& games_bytes,
                        const std::vector<std::string_view>& extra) {
  // The encoding is settled once, from all the bytes together, so names in both files fold and
  // compare alike. The extra texts take part in that choice and are not parsed here.
  std::vector<std::string_view> all = extra;
  all.push_back(club_bytes);
  if (games_bytes) all.push_back(*games_bytes);
  club_data club;
  club.encoding = encoding_of(ops, all);
  club.members = parse_club(club_bytes, club.encoding);
  // Keeps a missing games file apart from an empty one; both give no games.
  club.has_games_file = games_bytes.has_value();
  if (games_bytes) club.games = parse_games(*games_bytes, club.members, club.encoding);
  return club;
}

// Without a club file the answer is nothing, and the games file is not even read.
std::optional<club_data> load_club(fileops& ops, const std::vector<std::string_view>& extra) {
  const auto club_bytes = read_whole_file(ops, club_file_name);
  if (!club_bytes) return std::nullopt;
  const auto games_bytes = read_whole_file(ops, games_file_name);
  return club_of_bytes(ops, *club_bytes,
                       games_bytes ? std::optional<std::string_view>(*games_bytes) : std::nullopt,
                       extra);
}

// members and games choose which files are written. The order matters: check, write the new files
// beside, keep the old club text, then put the club and last the games in place. The check covers
// a case such as a new member "Jan", who would make the outside player "2105 Jan Gast" in an
// existing game unreadable.
void save_club(fileops& ops, const club_data& club, bool members, bool games) {
  // A new or renamed member may be what a player from outside's name begins
  // with: GAMES.TXT would no longer read.
  if (!club.games.empty()) parse_games(games_text(club), club.members, club.encoding);
  if (members) write_beside(ops, club_file_name, club_text(club.members));
  // A single file needs no undo, so it goes straight into place.
  if (!games) {
    if (members) put_in_place(ops, club_file_name);
    return;
  }
  // Kept in memory to undo the first replacement if the second fails; left empty when there was no
  // club file before.
  std::optional<std::string> old_club;
  try {
    write_beside(ops, games_file_name, games_text(club));
    if (members) old_club = read_whole_file(ops, club_file_name);
  } catch (const club_error&) {
    if (members) discard_beside(ops, club_file_name);
    discard_beside(ops, games_file_name);
    throw;
  }
  if (members) {
    try {
      put_in_place(ops, club_file_name);
    } catch (const club_error&) {
      // The club file could not be put in place, so the waiting games text must not stay behind:
      // it may name players the old club file does not have.
      discard_beside(ops, games_file_name);
      throw;
    }
  }
  try {
    put_in_place(ops, games_file_name);
  } catch (const club_error&) {
    // CLUB.TXT is in place already: it goes back to what it was, so that
    // the two files never name different players.
    if (members) {
      // An error in the undo is dropped. Its handler has ended by the time the throw below runs,
      // so the caller gets the first error, from putting the games file in place.
      try {
        if (old_club) {
          replace_whole_file(ops, club_file_name, *old_club);
        } else {
          // There was no club file before, so going back means removing the new one.
          ops.remove(club_file_name);
        }
      } catch (const club_error&) {
      }
    }
    throw;
  }
}

}  // namespace kvalmark::club
