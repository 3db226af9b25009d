#pragma once

#include "Findings.hpp"
#include "Games.hpp"
#include "Newcomer.hpp"
#include "Players.hpp"
#include "games_book.hpp"
#include "modaldialog.hpp"

namespace kvalmark::ui {

// The games program: the period's games and the club's members as the
// files in the working folder hold them, the main window first, then the
// dialogs it owns. Members are destroyed in reverse, so the dialogs go
// before their owner.
class games_program {
 public:
  games_program();
  games_program(const games_program&) = delete;
  games_program& operator=(const games_program&) = delete;

  // Shows the main window and runs the event loop until it closes; returns
  // the exit code.
  int run();

 private:
  entry::games_book book_;
  TGamesForm GamesForm;
  TPlayersForm PlayersForm;
  TNewcomerForm NewcomerForm;
  TFindingsForm FindingsForm;
  modal_dialog GamesHelpForm;
  modal_dialog GamesAboutForm;
};

// Opens the page at `path` (UTF-8) in the system's browser; where
// KVALMARK_OPEN_PAGE names a file, appends the page's full path to it as a
// line instead.
void open_page(const std::string& path);

}  // namespace kvalmark::ui
