#pragma once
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
#include "new_period.hpp"

namespace kvalmark::entry {

// One row of the games list: No., Date, White, Result, Black.
struct game_row {
  std::size_t number = 0;  // from 1, the game's place in GAMES.TXT
  std::string date;        // YYYY-MM-DD or empty
  std::string white;       // a member's name, or "2105 Jan Gast" for a player outside
  std::string result;      // "1-0", "0-1", "x-x"
  std::string black;
  bool operator==(const game_row&) const = default;
};

// One row of the Players dialog.
struct member_row {
  std::string name;
  std::int32_t rating = 0;
  std::size_t games = 0;
  bool operator==(const member_row&) const = default;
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
  bool operator==(const game_entry&) const = default;
};

// A name of the entry row that is no member's: the layer asks the officer
// whether to add him to the club (add_member, then the game) or to enter him
// as a player outside it with his rating (the entry again, with the rating).
struct unknown_name {
  bool white = true;
  std::string name;
  bool operator==(const unknown_name&) const = default;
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

// The printable list's file, written in the working folder by calculate.
inline constexpr const char* list_page_name = "LIST.HTML";

struct calculate_outcome {
  bool done = false;
  std::string message;  // e.g. "Wrote 7 players to RESULTAT.TXT." or the refusal
  std::size_t players = 0;
  std::string page;  // the list page's full path, opened through the hook when done
};

class games_book {
 public:
  // `open_page` opens the printable list in the system's browser; the tests
  // replace it (KVALMARK_OPEN_PAGE names a file the layers write to instead).
  games_book(fileops& ops, std::function<void(const std::string& path)> open_page);

  // Reads CLUB.TXT and GAMES.TXT again where their bytes changed since the
  // last look; true when something new was taken in. The layers call it on
  // every activation of the window; every edit calls it first itself.
  bool refresh();
  // Why the files cannot be shown (a line of GAMES.TXT that does not read),
  // or empty. While there is one, every edit is refused and no file written.
  const std::string& problem() const { return problem_; }
  // What a reading did of its own accord, for the status line: a next
  // period that a crash left half done, finished. Empty after the next edit.
  const std::string& notice() const { return notice_; }

  std::vector<game_row> game_rows() const;
  std::vector<member_row> member_rows() const;
  // Members whose name has a word beginning with `typed`, case aside, in the
  // club's order; an exact whole name first.
  std::vector<std::string> completions(std::string_view typed) const;
  // "12 games · RATING.TXT is up to date" (or "not up to date", "not written yet").
  std::string status_line() const;
  rating_file_state rating_state() const { return rating_state_; }
  // The entry row filled from game `index` (from 0), for Change.
  game_entry entry_of(std::size_t index) const;

  // Games: each re-reads first, saves GAMES.TXT at once, becomes undoable.
  edit_outcome add_game(const game_entry& entry);
  edit_outcome change_game(std::size_t index, const game_entry& entry);
  edit_outcome delete_game(std::size_t index);

  // Members (the Players dialog): saved at once to CLUB.TXT (and GAMES.TXT
  // where a rename moves his games along); undoable. `index` is the row's.
  edit_outcome add_member(std::string_view name, std::int32_t rating);
  edit_outcome rename_member(std::size_t index, std::string_view name);
  edit_outcome set_rating(std::size_t index, std::int32_t rating);
  edit_outcome remove_member(std::size_t index);  // refused while he has games

  bool can_undo() const { return !undo_.empty(); }
  bool can_redo() const { return !redo_.empty(); }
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

 private:
  // What a step changed: a game's line at a place (none where the step adds
  // or deletes it), or a member (none where it adds or removes him).
  struct step {
    bool game = true;
    std::size_t place = 0;
    std::optional<std::string> line_before, line_after;
    std::optional<club::member> member_before, member_after;
  };
  struct bytes_seen {
    std::optional<std::string> club, games, rating;
    bool operator==(const bytes_seen&) const = default;
  };

  bytes_seen read_files();
  // The club before another program's change, where one was taken in.
  std::optional<club::club_data> take_in();
  void judge_rating_file();
  // Reads the files again before an edit; false, with the refusal, while
  // they do not read.
  bool look_again(edit_outcome& refusal);
  edit_outcome outcome(bool done, std::string message) const;
  edit_outcome refused(std::string message) const { return outcome(false, std::move(message)); }
  edit_outcome edit(const step& s, std::string done);
  // Applies a step forwards (or backwards), the club as it is now; a reason
  // where it no longer applies.
  std::optional<std::string> apply(club::club_data& club, const step& s, bool backwards,
                                   bool& members, bool& games) const;
  // The row's game or member as the files hold it now.
  std::optional<std::size_t> game_index(std::size_t index, edit_outcome& refusal) const;
  std::optional<std::size_t> member_index(std::size_t index, edit_outcome& refusal) const;
  std::optional<step> member_step(std::size_t index, edit_outcome& refusal);
  std::optional<std::string> in_files(std::string_view typed, edit_outcome& refusal) const;
  std::optional<club::game> game_of(const game_entry& entry, edit_outcome& refusal) const;
  void save(const club::club_data& club, bool members, bool games);
  edit_outcome replay(bool backwards);
  std::string step_text(const step& s) const;
  std::string utf8(std::string_view text) const;
  void clear_history();

  fileops& ops_;
  std::function<void(const std::string& path)> open_page_;
  club::club_data club_;
  bool has_club_file_ = false;
  bytes_seen seen_;
  bool read_ = false;
  rating_file_state rating_state_ = rating_file_state::absent;
  std::string problem_;
  std::string notice_;
  std::vector<step> undo_, redo_;
  // The club before another program's change, where the edit under way
  // took one in.
  std::optional<club::club_data> earlier_;
};

// Today as YYYY-MM-DD, local time: the default of the date box and of the
// next period's folder.
using club::today;

}  // namespace kvalmark::entry
