#pragma once

// The games program's own words beyond its layouts, for both window layers:
// the result box's choices and the questions and refusals of its message
// boxes. UTF-8; "%1" stands for a name the window puts in.

#include <string>
#include <string_view>

namespace kvalmark::ui::games_texts {

// The result box's choices in their order; typing a choice's first character
// (1, x or 0) picks it, as a drop-down list does on both layers.
struct result_choice {
  char key;  // as the entry library takes it
  const char* text;
};
inline constexpr result_choice result_choices[] = {{'1', "1-0"}, {'x', "x-x"}, {'0', "0-1"}};

inline constexpr const char* newcomer_question =
    "%1 is not a member of the club. Add him to the club, or enter him as a player outside "
    "it, with his rating.";
inline constexpr const char* rating_refused = "A rating is a whole number, such as 1850.";
inline constexpr const char* no_game_selected = "Select a game in the list first.";
inline constexpr const char* no_member_selected = "Select a player in the list first.";
inline constexpr const char* remove_question = "Remove %1 from the club?";
inline constexpr const char* import_question =
    "Check the hand-made RATING.TXT and, where nothing in it needs mending, make CLUB.TXT "
    "and GAMES.TXT from it?";
inline constexpr const char* next_period_question =
    "Keep this period's files in a folder of their own and start the next period with the "
    "new ratings?";
inline constexpr const char* export_caption = "Export the list";
// The export's kinds, as a file dialog offers them: the page to print (the
// first, which export_list writes when not asked for values), or values for
// a spreadsheet.
inline constexpr const char* export_text_kind = "List page to print (*.html)";
inline constexpr const char* export_comma_kind = "Values separated by commas (*.csv)";
inline constexpr const char* export_semicolon_kind = "Values separated by semicolons (*.csv)";
// A beginning of words that more than one member's name has.
inline constexpr const char* several_members =
    "\"%1\" begins more than one member's name: type more of it, or pick the name from the list.";
inline constexpr const char* page_not_opened = "The list page %1 could not be opened.";

// `text` with its "%1" replaced by `name`.
inline std::string with_name(std::string_view text, std::string_view name) {
  const auto at = text.find("%1");
  if (at == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + name.size());
  return out.append(text.substr(0, at)).append(name).append(text.substr(at + 2));
}

}  // namespace kvalmark::ui::games_texts
