// Random members and games, from the fuzzer's bytes: written as RATING.TXT
// and run, they give the new ratings a direct sum over the games gives; the
// RATING.TXT the writer made, imported and written again, gives its bytes;
// CLUB.TXT and GAMES.TXT read back what was written. In either encoding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "club_files.hpp"
#include "playertable.hpp"
#include "rating_check.hpp"
#include "rating_file.hpp"
#include "ratingchange.hpp"

namespace {

using namespace kvalmark::club;

void require(bool condition) {
  if (!condition) std::abort();
}

// The fuzzer's bytes, taken a few at a time; zeros after the end.
class bytes_source {
 public:
  bytes_source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
  bool ended() const { return at_ >= size_; }
  std::int32_t rating() {
    const int wide = static_cast<int>(next() << 8 | next());
    // Around the halving threshold and the bands mostly, now and then far out.
    return (wide & 0x8000) != 0 ? wide - 40000 : 1000 + wide % 2000;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A name of the names rule, unique by its number, of 2 to 40 bytes; some
// with a letter beyond ASCII in the encoding's bytes.
std::string name_for(std::size_t number, bytes_source& in, text_encoding encoding) {
  static const char* const words[] = {"Anna",   "Berg",      "\xC3\x85sa",   "Dahl", "von",
                                      "O'Neil", "Lind-Holm", "\303\226berg", "Jr."};
  static const char* const words_1252[] = {"Anna",   "Berg",      "\xC5sa",   "Dahl",  "von",
                                           "O'Neil", "Lind-Holm", "\326berg", "\212ar"};
  const auto& pick = encoding == text_encoding::utf8() ? words : words_1252;
  std::string name = "P" + std::to_string(number);
  const unsigned count = in.next() % 5;
  for (unsigned i = 0; i < count; ++i) name += std::string(" ") + pick[in.next() % 9];
  return name;
}

double change_for(std::int32_t own, std::int32_t opponent, char mark) {
  switch (mark) {
    case '1': return kvalmark::winchange(own, opponent);
    case 'x': return kvalmark::drawchange(own, opponent);
    default: return kvalmark::losschange(own, opponent);
  }
}

club_data random_club(bytes_source& in) {
  const unsigned shape = in.next();
  const auto encoding = shape % 2 == 0 ? text_encoding::utf8() : text_encoding::windows_1252();
  club_data club{encoding, {}, {}, true};
  const std::size_t members = 1 + (shape / 2) % 40;
  for (std::size_t i = 0; i < members; ++i) {
    club.members.push_back({in.rating(), name_for(i, in, encoding)});
  }
  while (!in.ended()) {
    game g;
    const unsigned kind = in.next();
    g.result = static_cast<game_result>(kind % 3);
    if (kind % 7 == 0)
      g.date = "2026-0" + std::to_string(1 + kind % 9) + "-1" + std::to_string(kind % 10);
    g.white.member = in.next() % members;
    if (kind % 5 == 0) {
      g.black = {std::nullopt, in.rating(), "Guest " + std::to_string(in.next())};
      if (kind % 2 == 0) std::swap(g.white, g.black);
    } else {
      g.black.member = in.next() % members;
      if (g.black.member == g.white.member) continue;
    }
    club.games.push_back(std::move(g));
  }
  return club;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bytes_source in(data, size);
  const club_data club = random_club(in);

  // The two files read back what was written.
  require(parse_club(club_text(club.members), club.encoding) == club.members);
  require(parse_games(games_text(club), club.members, club.encoding) == club.games);

  // The direct sum: each game counted once for each member in it.
  std::map<std::string, double> change;
  for (const auto& g : club.games) {
    const char white = g.result == game_result::white_wins   ? '1'
                       : g.result == game_result::black_wins ? '0'
                                                             : 'x';
    const char black = white == '1' ? '0' : white == '0' ? '1' : 'x';
    const auto rating_of_side = [&](const side& s) {
      return s.member ? club.members[*s.member].rating : s.outside_rating;
    };
    if (g.white.member) {
      change[club.members[*g.white.member].name] +=
          change_for(rating_of_side(g.white), rating_of_side(g.black), white);
    }
    if (g.black.member) {
      change[club.members[*g.black.member].name] +=
          change_for(rating_of_side(g.black), rating_of_side(g.white), black);
    }
  }
  const std::string rating = rating_text(club);
  require(rating == rating_text_plainly(club));
  std::int32_t players = 0;
  run_in_memory(rating, nullptr, &players);
  require(players == static_cast<std::int32_t>(club.members.size()));
  std::map<std::string, std::int32_t> rated;
  for (std::int32_t i = 1; i <= players; ++i) {
    const auto entry = kvalmark::loadplayer(i);
    rated[std::string(entry.name)] = entry.rating;
  }
  for (const auto& m : club.members) {
    require(rated.at(m.name) == m.rating + std::llrint(change[m.name]));
  }

  // Imported and written again: the same bytes, also through the two files
  // import writes.
  const auto again = club_of_writers_form(rating, club.encoding);
  require(again.has_value());
  require(rating_text(*again) == rating);
  club_data kept{club.encoding, parse_club(club_text(again->members), club.encoding), {}, true};
  kept.games = parse_games(games_text(*again), kept.members, club.encoding);
  require(rating_text(kept) == rating);
  return 0;
}
