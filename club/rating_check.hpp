#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "club_files.hpp"

namespace kvalmark::club {

// Something a hand-made RATING.TXT says that its other records or its
// players do not: at a line of the file.
struct finding {
  enum class kind {
    not_mirrored,  // the opponent's record has no game to match
    both_claim_the_win,
    wrong_rating,        // not the opponent's present rating
    unknown_opponent,    // neither his name nor his rating is a member's
    ambiguous_opponent,  // no name, and more than one member has the rating
    guessed_opponent,    // no name, the one member with the rating taken
    against_oneself,
    name_twice,
    name_refused,    // breaks the names rule
    read_otherwise,  // a warning of the run: the line reads otherwise than it looks
  };
  kind what;
  std::int64_t line;
  std::string text;  // without the file and line
  bool operator==(const finding&) const = default;
};

struct check_outcome {
  std::vector<finding> findings;  // in the file's order
  club_data club;  // what import would keep: valid where nothing but unknown opponents was found
  std::size_t players = 0;
  std::size_t game_lines = 0;
};

// Checks a hand-made RATING.TXT as the calculation reads it, changing
// nothing. A file the run cannot read throws club_error, as the run fails.
check_outcome check_rating_file(std::string_view rating_bytes, text_encoding encoding);

// Turns a checked RATING.TXT into CLUB.TXT and GAMES.TXT in the working
// directory, keeping its order; refused while a finding remains (an unknown
// opponent becomes a player from outside the club), where either file exists,
// and unless the RATING.TXT it would make gives the same RESULTAT.TXT.
// `checked` tells what the check found, also where import is refused.
club_data import_rating_file(fileops& ops, check_outcome& checked);

std::string finding_line(const finding& f);

// The games in an order that keeps each sequence's own (each member's
// games, as places in one list), earliest first line first where several
// may come next, and where none may (games in no common order) the
// earliest left.
std::vector<std::size_t> common_order(const std::vector<std::vector<std::size_t>>& sequences,
                                      const std::vector<std::int64_t>& first_line);

}  // namespace kvalmark::club
