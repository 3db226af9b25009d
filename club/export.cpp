/*
 * Turns the period's rating run into a list and writes that list out as a web page or as separated
 * values. list_of_period runs the calculation in memory, makes sure the saved result is the same,
 * and reads the players back from the table the run leaves behind. html_page and csv_text build
 * their text from that list alone and touch no file. Names keep the files' encoding in the list
 * and become UTF-8 only as they enter the text. write_export comes last and hands the finished
 * bytes to replace_whole_file.
 */
#include "export.hpp"

#include <cmath>
#include <cstdlib>

#include "calculation.hpp"
#include "file_io.hpp"
#include "new_period.hpp"
#include "playertable.hpp"
#include "rating_file.hpp"

namespace kvalmark::club {
namespace {

// Working byte by byte is enough for UTF-8, since the bytes of a longer letter are all 0x80 or
// above and match none of these cases. The text must not be escaped already, or its ampersands
// would be escaped twice.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Quotes a field only where it holds a quote, a line end or the separator, and doubles the quotes
// inside. With ';' as separator, Berg; "Bo" becomes "Berg; ""Bo""", while with ',' a plain Berg;
// Bo stays as it is.
std::string csv_field(std::string_view text, char separator) {
  if (text.find_first_of(std::string("\"\r\n") + separator) == std::string_view::npos) {
    return std::string(text);
  }
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The member is an index into club.members, so the side must belong to this same club. An outside
// player carries his rating, as in "Berg (1500)".
std::string side_name(const side& s, const club_data& club) {
  const std::string name = s.member ? club.members[*s.member].name : s.outside_name;
  const std::string shown = to_utf8(name, club.encoding);
  return s.member ? shown : shown + " (" + std::to_string(s.outside_rating) + ")";
}

// These are entities, ready for the page: passing them through html_escaped would show the
// ampersands as text.
const char* result_shown(game_result result) {
  switch (result) {
    case game_result::white_wins: return "1&ndash;0";
    case game_result::black_wins: return "0&ndash;1";
    case game_result::draw: return "&frac12;&ndash;&frac12;";
  }
  return "";
}

// Both names are folded before comparing, so "club.txt" is caught as well as "CLUB.TXT".
bool names_a_period_file(const std::string& path) {
  const std::string name = folded(path, text_encoding::utf8());
  for (const char* own : {club_file_name, games_file_name, rating_file_name, result_file_name,
                          backup_file_name, period_journal_name}) {
    if (name == folded(own, text_encoding::utf8())) return true;
  }
  return false;
}

}  // namespace

period_list list_of_period(fileops& ops) {
  const auto rating = read_whole_file(ops, rating_file_name);
  if (!rating) throw club_error(rating_file_name, 0, "File not found");
  const auto result = read_whole_file(ops, result_file_name);
  std::int32_t players = 0;
  // The run fills the player table that loadplayer reads below and sets the count that bounds the
  // loop, so no other run may come in between.
  const std::string run = run_in_memory(*rating, nullptr, &players);
  // A missing result and one that differs in a single byte are refused alike.
  if (!result || *result != run) {
    throw club_error(result_file_name, 0,
                     "it is not what a run of RATING.TXT gives; run 'kvalmark-cli rate' first");
  }
  period_list list;
  list.club = load_club(ops, {*rating});
  // Without a club the rating file alone is looked at; with one, load_club was given the same
  // bytes as a further file.
  list.encoding = list.club ? list.club->encoding : encoding_of(ops, {*rating});
  // This comes after the encoding is taken, because a club without games still supplies it.
  // Clearing the club is what makes html_page leave out the games table.
  if (list.club && !list.club->has_games_file) list.club.reset();
  // The run made left its ranking in the player table; loading the club
  // made no run.
  for (std::int32_t i = 1; i <= players; ++i) {
    const stored_player p = loadplayer(i);
    // llrint follows the current rounding mode, by default to nearest with halves to even, so 2.5
    // gives 2 and 3.5 gives 4. The old rating is worked back from this rounded figure, so each row
    // adds up: 1507 with a change of 7.4 shows +7 and 1500.
    const auto rounded = static_cast<std::int32_t>(std::llrint(p.change));
    // Equal ratings share the first one's place and the next player takes his own index: 1600,
    // 1550, 1550, 1500 get 1, 2, 2, 4. Only the row before is compared, so equal ratings must be
    // neighbours in the table.
    const std::int32_t place = !list.ranking.empty() && list.ranking.back().new_rating == p.rating
                                   ? list.ranking.back().place
                                   : i;
    // The sign comes from the table and not from the rounded number, which keeps the minus of a
    // change that rounds to 0; abs prevents a second sign.
    list.ranking.push_back({place, std::string(p.name), p.rating, p.rating - rounded,
                            std::string(1, p.sign) + std::to_string(std::abs(rounded)), p.games});
  }
  return list;
}

std::string html_page(const period_list& list) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Rating list</title>\n<style>\n"
      "body { font-family: sans-serif; margin: 2em; }\n"
      "table { border-collapse: collapse; margin-bottom: 2em; }\n"
      "th, td { border-bottom: 1px solid #999; padding: 0.2em 0.8em; text-align: left; }\n"
      "td.number, th.number { text-align: right; }\n"
      "thead { display: table-header-group; }\n"
      "tr { page-break-inside: avoid; }\n"
      "@media print { body { margin: 0; } }\n"
      "</style>\n</head>\n<body>\n<h1>Rating list</h1>\n"
      "<table>\n<thead><tr><th class=\"number\">Place</th><th>Name</th>"
      "<th class=\"number\">New rating</th><th class=\"number\">Old rating</th>"
      "<th class=\"number\">Change</th><th class=\"number\">Games</th></tr></thead>\n<tbody>\n";
  for (const auto& p : list.ranking) {
    page += "<tr><td class=\"number\">" + std::to_string(p.place) + "</td><td>" +
            html_escaped(to_utf8(p.name, list.encoding)) + "</td><td class=\"number\">" +
            std::to_string(p.new_rating) + "</td><td class=\"number\">" +
            std::to_string(p.old_rating) + "</td><td class=\"number\">" + p.change +
            "</td><td class=\"number\">" + std::to_string(p.games) + "</td></tr>\n";
  }
  page += "</tbody>\n</table>\n";
  if (list.club) {
    page +=
        "<h2>Games</h2>\n<table>\n<thead><tr><th class=\"number\">No.</th><th>Date</th>"
        "<th>White</th><th>Result</th><th>Black</th></tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < list.club->games.size(); ++i) {
      const game& g = list.club->games[i];
      page += "<tr><td class=\"number\">" + std::to_string(i + 1) + "</td><td>" + g.date +
              "</td><td>" + html_escaped(side_name(g.white, *list.club)) + "</td><td>" +
              result_shown(g.result) + "</td><td>" + html_escaped(side_name(g.black, *list.club)) +
              "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
  }
  return page + "</body>\n</html>\n";
}

std::string csv_text(const period_list& list, char separator) {
  const std::string sep(1, separator);
  // The three bytes in front are the UTF-8 byte-order mark. The last escape ends at the P, which
  // is no hex digit.
  std::string text = "\xEF\xBB\xBFPlace" + sep + "Name" + sep + "New rating" + sep + "Old rating" +
                     sep + "Change" + sep + "Games\r\n";
  // Only the name goes through csv_field; the other columns are whole numbers, the change with its
  // sign in front.
  for (const auto& p : list.ranking) {
    text += std::to_string(p.place) + sep + csv_field(to_utf8(p.name, list.encoding), separator) +
            sep + std::to_string(p.new_rating) + sep + std::to_string(p.old_rating) + sep +
            p.change + sep + std::to_string(p.games) + "\r\n";
  }
  return text;
}

void write_export(fileops& ops, const std::string& path, const std::string& bytes) {
  if (names_a_period_file(path)) {
    throw club_error(path, 0, "it is one of the period's own files; give another name");
  }
  entry_status status;
  if (const file_error error = ops.inspect(path, status)) fail_on_file(path, error);
  // Refusing here means that nothing has yet been written beside the target.
  if (status.exists && (status.directory || status.read_only)) {
    fail_on_file(path, {5, 0});
  }
  replace_whole_file(ops, path, bytes);
}

}  // namespace kvalmark::club
