#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "club_files.hpp"

namespace kvalmark::club {

// One line of the ranking, highest new rating first.
struct ranked_player {
  std::int32_t place;  // equal new ratings share one
  std::string name;    // in the files' encoding
  std::int32_t new_rating;
  std::int32_t old_rating;
  std::string change;  // signed as RESULTAT.TXT signs it: "+7", "-0"
  std::int32_t games;
};

struct period_list {
  text_encoding encoding = text_encoding::utf8();
  std::vector<ranked_player> ranking;
  std::optional<club_data> club;  // the games, where there is a GAMES.TXT
};

// The ranking of a run of RATING.TXT, made in memory; refused unless
// RESULTAT.TXT is what that run gives, so that the list is the result's.
period_list list_of_period(fileops& ops);

// A page that prints well from any browser: the ranking, then the games.
std::string html_page(const period_list& list);
// RFC 4180, UTF-8 with a byte-order mark, the ranking alone; `separator`
// ';' for spreadsheets set to a European locale.
std::string csv_text(const period_list& list, char separator);

// Writes an export whole, refusing a name of the period's own files.
void write_export(fileops& ops, const std::string& path, const std::string& bytes);

}  // namespace kvalmark::club
