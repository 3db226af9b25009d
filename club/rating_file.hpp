#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculation.hpp"
#include "club_files.hpp"

namespace kvalmark::club {

inline constexpr const char* backup_file_name = "RATING.BAK";

// RATING.TXT for the club: each member in the club's order with his name,
// present rating, a line for each of his games (for black the result
// mirrored, the opponent's present rating, his name after it) and "#".
std::string rating_text(const club_data& club);
// The same bytes made the plain way, line by line: the fast one's twin.
std::string rating_text_plainly(const club_data& club);

// What a run made of a rating file's bytes: the result file it wrote, in
// memory, through the seam; `observer` is told what it read. A failing run
// throws club_error at the rating file's line. The player table holds the
// run's ranking after it, of `players` entries.
std::string run_in_memory(std::string_view rating_bytes, run_observer* observer = nullptr,
                          std::int32_t* players = nullptr, run_listener* listener = nullptr);

// The new ratings a run of the rating file gives, from the calculation's own
// player table, for these players (by name) in their order.
std::vector<member> rated_anew(std::string_view rating_bytes, const std::vector<member>& players);

// What a run reads of a rating file, record by record.
struct read_game {
  std::int64_t line;
  char result;
  std::int32_t opponent;
  std::string rest;  // the line's text after the opponent's rating
};
struct read_player {
  std::int64_t line;
  std::string name;
  std::int32_t rating;
  std::vector<read_game> games;
  std::int64_t close_line = 0;
};
// `warnings`, if given, gets what the run warned of.
std::vector<read_player> read_records(std::string_view rating_bytes,
                                      std::vector<run_warning>* warnings = nullptr);

// The club a rating file in the writer's form was written from (a game's
// white being the earlier member in the file), or nothing where the file is
// in any other form: writing it again would not give its bytes.
std::optional<club_data> club_of_writers_form(std::string_view rating_bytes,
                                              text_encoding encoding);

struct write_outcome {
  bool backed_up = false;  // the old RATING.TXT is kept as RATING.BAK
  bool unchanged = false;  // RATING.TXT held these bytes already
  std::size_t players = 0;
  std::size_t games = 0;
};
// Writes RATING.TXT from the club, whole, keeping a hand-made one as
// RATING.BAK first; refuses a link, a read-only file, a file a run holds,
// and whatever a run would read otherwise than the club says.
write_outcome write_rating_file(fileops& ops, const club_data& club);

}  // namespace kvalmark::club
