#pragma once

#include <string>

#include "Findings.hpp"
#include "Games.hpp"
#include "Newcomer.hpp"
#include "Players.hpp"
#include "fileops.hpp"
#include "games_book.hpp"
#include "startup.hpp"
#include "text_dialogs.hpp"

namespace kvalmark::ui {

// The games program: the book of the period's games on the files of the
// working folder, its main window, then the dialogs it opens, which it owns
// so that a window manager keeps them above it. Members are destroyed in
// reverse, so the dialogs go before the window, the window before the book.
class games_program {
 public:
  explicit games_program(fileops& ops);
  games_program(const games_program&) = delete;
  games_program& operator=(const games_program&) = delete;

  entry::games_book book;
  TGamesForm GamesForm;
  TPlayersForm PlayersForm;
  TNewcomerForm NewcomerForm;
  TFindingsForm FindingsForm;
  TGamesHelpForm GamesHelpForm;
  TGamesAboutForm GamesAboutForm;
};

// Opens the list page `path` in the system's browser; where the environment
// names a file in KVALMARK_OPEN_PAGE, appends the page's full path and a line
// end to that file instead.
void open_page(const std::string& path);

// The text printed for --help.
const char* games_usage_text();

// The line for a start without any display.
inline constexpr char games_no_display_message[] =
    "kvalmark-games: no display could be opened; kvalmark-cli keeps the games on a terminal.\n";

// What start-up needs of this program: its no-display line, its pictures,
// its icon and desktop entry.
const program_start& games_start();

}  // namespace kvalmark::ui
