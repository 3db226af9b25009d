#pragma once
// CONTRACT between the three helpers of the games window (entry library, Qt
// layer, Win32 layer). The entry helper puts this at entry/games_book.hpp
// (library kvalmark_entry, CMake target kvalmark_entry, folder entry/ beside
// club/), may add to it, and changes a declared signature only when all three
// agree through the lead. Comments in the project's own voice may replace
// these ones.
//
// The games program's work without a window: what both window layers show
// and do, so that the layers only show rows and pass on what was typed.
// Every text in and out is UTF-8 (the layers convert to QString / UTF-16);
// the library converts to and from the files' code page itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "club_files.hpp"
#include "fileops.hpp"

namespace kvalmark::entry {

// One row of the games list: No., Date, White, Result, Black.
struct game_row {
  std::size_t number = 0;  // from 1, the game's place in GAMES.TXT
  std::string date;        // YYYY-MM-DD or empty
  std::string white;       // a member's name, or "2105 Jan Gast" for a player outside
  std::string result;      // "1-0", "0-1", "x-x"
  std::string black;
};

// One row of the Players dialog.
struct member_row {
  std::string name;
  std::int32_t rating = 0;
  std::size_t games = 0;
};

// The entry row as typed: names as typed (matched exactly, case and blanks
// aside, or by completion already done by the layer), the result by its key.
struct game_entry {
  std::string date;  // empty, or YYYY-MM-DD
  std::string white;
  char result = 0;  // '1' white wins, 'x' draw, '0' black wins
  std::string black;
  // A side whose name is not a member's: entered as a player outside the
  // club with this rating (at most one side), or refused.
  std::optional<std::int32_t> outside_white_rating;
  std::optional<std::int32_t> outside_black_rating;
};

// A name of the entry row that is no member's: the layer asks the officer
// whether to add him to the club (add_member, then the game) or to enter him
// as a player outside it with his rating (the entry again, with the rating).
struct unknown_name {
  bool white = true;
  std::string name;
};

// What an edit did, or why it was refused: the message is for the status
// line or a message box, in the program's words.
struct edit_outcome {
  bool done = false;
  std::string message;                  // empty when done without remark
  std::optional<unknown_name> unknown;  // set when refused for that reason
  bool taken_in = false;                // another program's change was read in first
};

enum class rating_file_state { up_to_date, out_of_date, absent };

struct calculate_outcome {
  bool done = false;
  std::string message;  // e.g. "Wrote 7 players to RESULTAT.TXT." or the refusal
  std::size_t players = 0;
  std::string page;  // the list page's path, opened through the hook when done
};

class games_book {
 public:
  // `open_page` opens the printable list in the system's browser; the tests
  // replace it (KVALMARK_OPEN_PAGE names a program the layers run instead).
  games_book(fileops& ops, std::function<void(const std::string& path)> open_page);

  // Reads CLUB.TXT and GAMES.TXT again where their bytes changed since the
  // last look; true when something new was taken in. The layers call it on
  // every activation of the window; every edit calls it first itself.
  bool refresh();
  // Why the files cannot be shown (a line of GAMES.TXT that does not read),
  // or empty.
  const std::string& problem() const;

  std::vector<game_row> game_rows() const;
  std::vector<member_row> member_rows() const;
  // Members whose name has a word beginning with `typed`, case aside, in the
  // club's order; an exact whole name first.
  std::vector<std::string> completions(std::string_view typed) const;
  // "12 games · RATING.TXT is up to date" (or "not up to date", "not written yet").
  std::string status_line() const;
  rating_file_state rating_state() const;
  // The entry row filled from game `index` (from 0), for Change.
  game_entry entry_of(std::size_t index) const;

  // Games: each re-reads first, saves GAMES.TXT at once, becomes undoable.
  edit_outcome add_game(const game_entry& entry);
  edit_outcome change_game(std::size_t index, const game_entry& entry);
  edit_outcome delete_game(std::size_t index);

  // Members (the Players dialog): saved at once to CLUB.TXT (and GAMES.TXT
  // where a rename moves his games along); undoable.
  edit_outcome add_member(std::string_view name, std::int32_t rating);
  edit_outcome rename_member(std::size_t index, std::string_view name);
  edit_outcome set_rating(std::size_t index, std::int32_t rating);
  edit_outcome remove_member(std::size_t index);  // refused while he has games

  bool can_undo() const;
  bool can_redo() const;
  std::string undo_text() const;  // "Undo add game 3", for the menu
  std::string redo_text() const;
  // Refused, changing nothing, where another program changed what it would
  // take back.
  edit_outcome undo();
  edit_outcome redo();

  // These clear Undo and Redo.
  edit_outcome write_rating_file();                    // "Wrote RATING.TXT: 7 players, 12 games."
  calculate_outcome calculate();                       // RATING.TXT, the run, the list page, opened
  edit_outcome next_period(const std::string& today);  // today as YYYY-MM-DD
  // Import of a hand-made RATING.TXT: the findings listed, one a line
  // (finding_line's words), whether or not it was taken.
  edit_outcome import_rating_file(std::vector<std::string>& findings);
  edit_outcome export_list(const std::string& path, bool csv, bool semicolon);
};

// Today as YYYY-MM-DD, local time: the default of the date box and of the
// next period's folder.
std::string today();

}  // namespace kvalmark::entry
