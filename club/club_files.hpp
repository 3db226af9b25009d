#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fileops.hpp"
#include "names.hpp"

namespace kvalmark::club {

inline constexpr const char* club_file_name = "CLUB.TXT";
inline constexpr const char* games_file_name = "GAMES.TXT";

struct member {
  std::int32_t rating = 0;
  std::string name;
  bool operator==(const member&) const = default;
};

// One side of a game: a member by his place in the club, or a player from
// outside it with the rating the game gives him.
struct side {
  std::optional<std::size_t> member;
  std::int32_t outside_rating = 0;
  std::string outside_name;
  bool operator==(const side&) const = default;
};

struct game {
  std::string date;  // YYYY-MM-DD, or empty
  side white;
  game_result result = game_result::draw;
  side black;
  bool operator==(const game&) const = default;
};

// The club's players in their order, which decides ties in the ranking, and
// the period's games in the order entered.
struct club_data {
  text_encoding encoding = text_encoding::utf8();
  std::vector<member> members;
  std::vector<game> games;
  bool has_games_file = false;
  bool operator==(const club_data&) const = default;
};

// A line that cannot be taken, or any refusal of the library, in the form
// FILE:LINE: message. (no line where the whole file is meant).
class club_error : public std::runtime_error {
 public:
  club_error(std::string file, std::int64_t line, const std::string& message);
  explicit club_error(const std::string& message) : club_error({}, 0, message) {}
  // The message alone, and whether a run holds a file (a refusal with 32).
  const std::string& message() const noexcept { return message_; }
  const std::string& file() const noexcept { return file_; }
  std::int64_t line() const noexcept { return line_; }

 private:
  std::string file_;
  std::int64_t line_;
  std::string message_;
};

// The lines of a text file, by any line end, each with its number from 1.
struct text_line {
  std::int64_t number;
  std::string_view text;
};
std::vector<text_line> lines_of(std::string_view bytes);

// Reading: every fault of a line is an error naming it.
std::vector<member> parse_club(std::string_view bytes, text_encoding encoding);
std::vector<game> parse_games(std::string_view bytes, const std::vector<member>& members,
                              text_encoding encoding);
// One game in GAMES.TXT's words (date, white, result, black). `match` finds
// a member by what the text names; `line` is where the words stand.
struct member_matcher {
  virtual ~member_matcher() = default;
  // The member's place, or nothing when no member has that name (a name
  // the matcher refuses otherwise, it throws for).
  virtual std::optional<std::size_t> find(std::string_view name) const = 0;
  // The member whose full name it is, case aside.
  virtual std::optional<std::size_t> find_exactly(std::string_view name) const = 0;
};
game parse_game(std::string_view text, const std::vector<member>& members,
                const member_matcher& match, text_encoding encoding, const std::string& file,
                std::int64_t line);

// Matches the full name exactly, case aside: the rule of GAMES.TXT.
class exact_matcher final : public member_matcher {
 public:
  exact_matcher(const std::vector<member>& members, text_encoding encoding);
  std::optional<std::size_t> find(std::string_view name) const override;
  std::optional<std::size_t> find_exactly(std::string_view name) const override {
    return find(name);
  }

 private:
  text_encoding encoding_;
  std::unordered_map<std::string, std::size_t> places_;  // by the folded name
};

// The rule of the command line: a name matched whole, or by a unique prefix
// of its words in order (each word typed the beginning of the name's word in
// its place), case aside; an exact whole name wins. Two or more members
// matching is refused, naming them.
class prefix_matcher final : public member_matcher {
 public:
  prefix_matcher(const std::vector<member>& members, text_encoding encoding);
  std::optional<std::size_t> find(std::string_view name) const override;
  std::optional<std::size_t> find_exactly(std::string_view name) const override {
    return exact_.find(name);
  }

 private:
  const std::vector<member>& members_;
  text_encoding encoding_;
  exact_matcher exact_;
};

// Writing, in the form the reader takes back: CR LF after every line.
std::string club_line(const member& m);
std::string game_line(const game& g, const std::vector<member>& members);
std::string club_text(const std::vector<member>& members);
std::string games_text(const club_data& club);

// Whether a word is a date as GAMES.TXT takes it: YYYY-MM-DD naming a day
// that exists.
bool is_date(std::string_view word);

// The club the two files' bytes hold (no GAMES.TXT: no games yet).
club_data club_of_bytes(fileops& ops, std::string_view club_bytes,
                        const std::optional<std::string_view>& games_bytes,
                        const std::vector<std::string_view>& extra = {});

// The two files in the working directory, through the file seam. Without
// CLUB.TXT there is no club; without GAMES.TXT there are no games yet.
// `extra` are further files whose bytes decide the encoding too.
std::optional<club_data> load_club(fileops& ops, const std::vector<std::string_view>& extra = {});
// Saves CLUB.TXT, GAMES.TXT or both, each written beside its place first and
// then put in place, so that a failure of either leaves both as they were;
// refused where GAMES.TXT would not read with these members.
void save_club(fileops& ops, const club_data& club, bool members, bool games);

// The name of a member, refused where it breaks the names rule or another
// member's name is the same case and blanks aside (naming both places).
void check_new_name(const std::vector<member>& members, std::string_view name,
                    text_encoding encoding, std::optional<std::size_t> except = {});

}  // namespace kvalmark::club
