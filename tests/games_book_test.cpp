// The games program's work without a window: the entry row, edits saved at
// once beside another program's changes, Undo and Redo, and the period's end.
#include "games_book.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "calculation.hpp"
#include "faulty_fileops.hpp"
#include "test_support.hpp"
#ifdef _WIN32
#include <windows.h>
#endif

namespace kvalmark::entry {
namespace {

using testing::crlf_lines;
using testing::file_call;
using testing::file_exists;
using testing::read_file;
using testing::working_directory;
using testing::write_file;

// The order is fixed and not sorted, since tests address members by position: 0 Anna Berg, 1 Erik
// Dahl, 2 Per Strand, 3 Karin Sand. A player added to this club gets position 4.
const std::string four_members =
    crlf_lines({"1850 Anna Berg", "1900 Erik Dahl", "2210 Per Strand", "2150 Karin Sand"});

// Leaves both outside ratings unset, which marks both players as members; a test with a guest sets
// the one rating afterwards. An empty date stands for a game without one.
game_entry entry(const char* white, char result, const char* black, const char* date = "") {
  return {date, white, result, black, std::nullopt, std::nullopt};
}

class games_book_test : public ::testing::Test {
 protected:
  working_directory dir;
  // A book keeps using this object after it is built, as faults armed later still reach it, so it
  // must outlive the books made on it.
  testing::faulty_fileops ops;
  // Collects the paths that a book hands to its page opener, so that no browser is needed and a
  // test can check what would have been opened.
  std::vector<std::string> opened;

  // The files are written before the book is built because the constructor already reads them.
  // With empty games no GAMES.TXT is written at all, so a test starts with the file absent rather
  // than empty. The returned book's callback holds this fixture's address and must not outlive it.
  games_book open(const std::string& club = four_members, const std::string& games = {}) {
    write_file("CLUB.TXT", club);
    if (!games.empty()) write_file("GAMES.TXT", games);
    return games_book(ops, [this](const std::string& path) { opened.push_back(path); });
  }
};

// ---- the entry row ----------------------------------------------------------

TEST_F(games_book_test, adds_a_game_from_the_entry_row_by_the_files_rules) {
  struct add_case {
    game_entry typed;
    const char* line;     // GAMES.TXT's line, or empty when refused
    const char* message;  // the outcome's
  };
  // An outside rating is what tells a guest from a mistyped member: with 2105 set for Black, "Jan
  // Gast" is accepted although CLUB.TXT does not have him.
  auto outside_black = entry("Anna Berg", '1', "Jan Gast");
  outside_black.outside_black_rating = 2105;
  auto outside_white = entry("Jan Gast", 'x', "erik dahl");
  outside_white.outside_white_rating = 1700;
  auto both_outside = entry("Jan Gast", '1', "Ola Gast");
  both_outside.outside_white_rating = 1700;
  both_outside.outside_black_rating = 1800;
  // The whole of "Anna Berg" is the start of this guest's name, which is refused even though a
  // rating is given for him.
  auto member_prefix = entry("Per Strand", '1', "Anna Berg Jr");
  member_prefix.outside_black_rating = 1700;
  auto numbered = entry("Anna Berg", '1', "2nd Gast");
  numbered.outside_black_rating = 1700;
  // The accepted cases show that names are matched without regard to case and extra blanks and
  // then written in the club's spelling: "ERIK   DAHL" becomes "Erik Dahl". The dates are checked
  // against the calendar, so 2024-02-29 passes in a leap year and 2026-02-29 does not.
  const add_case cases[] = {
      {entry("anna berg", '1', "ERIK   DAHL"), "Anna Berg 1-0 Erik Dahl", "Added game 1."},
      {entry(" Per Strand ", 'x', "Karin Sand", "2026-03-01"),
       "2026-03-01 Per Strand x-x Karin Sand", "Added game 1."},
      {entry("Per Strand", 'X', "Karin Sand"), "Per Strand x-x Karin Sand", "Added game 1."},
      {entry("Per Strand", '0', "Karin Sand", "2024-02-29"), "2024-02-29 Per Strand 0-1 Karin Sand",
       "Added game 1."},
      {outside_black, "Anna Berg 1-0 2105 Jan Gast", "Added game 1."},
      {outside_white, "1700 Jan Gast x-x Erik Dahl", "Added game 1."},
      {entry("Per Strand", '0', "Karin Sand", "2026-02-29"), "",
       "\"2026-02-29\" is no date (YYYY-MM-DD)."},
      {entry("Per Strand", '0', "Karin Sand", "tomorrow"), "",
       "\"tomorrow\" is no date (YYYY-MM-DD)."},
      {entry("Per Strand", 0, "Karin Sand"), "",
       "The result is missing: 1 (white wins), x (draw) or 0 (black wins)."},
      {entry("Per Strand", '2', "Karin Sand"), "",
       "The result is missing: 1 (white wins), x (draw) or 0 (black wins)."},
      {entry("", '1', "Karin Sand"), "", "The white player is missing."},
      {entry("Per Strand", '1', "  "), "", "The black player is missing."},
      {entry("Per Strand", '1', "per strand"), "", "\"Per Strand\" cannot play himself."},
      {entry("Per", '1', "Karin Sand"), "", "\"Per\" is not a member of the club."},
      {both_outside, "", "A game has at most one player from outside the club."},
      {member_prefix, "",
       "\"Anna Berg Jr\" begins with the name of the member \"Anna Berg\"; a reader of "
       "RATING.TXT would take him for that member."},
      {numbered, "", "The name begins with a number."},
  };
  for (const auto& c : cases) {
    // Each case gets an empty directory. Without it a second accepted game would be "game 2", and
    // the check that a refusal creates no GAMES.TXT would find the file of an earlier case.
    const working_directory fresh;
    auto book = open();
    const auto outcome = book.add_game(c.typed);
    EXPECT_EQ(outcome.message, c.message) << c.typed.white << " / " << c.typed.black;
    // An empty expected line means a refusal, so this one comparison covers both kinds of case.
    EXPECT_EQ(outcome.done, *c.line != '\0') << c.message;
    // Nothing else writes to the files between opening and adding, so there is no foreign change
    // to report.
    EXPECT_FALSE(outcome.taken_in);
    if (*c.line) {
      EXPECT_EQ(read_file("GAMES.TXT"), crlf_lines({c.line}));
      EXPECT_TRUE(book.can_undo());
    } else {
      // A refused entry must not even create an empty file, and it must leave no step for Undo.
      EXPECT_FALSE(file_exists("GAMES.TXT")) << c.message;
      EXPECT_FALSE(book.can_undo());
    }
  }
}

// Beside its message, a refusal carries the unknown name in a structured form, so that the caller
// can offer to add the player or ask for a rating without parsing text.
TEST_F(games_book_test, says_which_name_is_no_members_for_the_layer_to_ask) {
  auto book = open();
  const auto white = book.add_game(entry("Jan Gast", '1', "Ola Gast"));
  ASSERT_TRUE(white.unknown);
  // The flag is true for White. Both players are unknown here, and White is the one reported
  // first.
  EXPECT_EQ(*white.unknown, (unknown_name{true, "Jan Gast"}));
  const auto black = book.add_game(entry("Anna Berg", '1', "Ola  Gast"));
  ASSERT_TRUE(black.unknown);
  // The name comes back exactly as typed, with its two blanks, not in a tidied form.
  EXPECT_EQ(*black.unknown, (unknown_name{false, "Ola  Gast"}));
  // Added to the club, he plays as a member.
  EXPECT_TRUE(book.add_member("Ola Gast", 1600).done);
  const auto added = book.add_game(entry("Anna Berg", '1', "ola gast"));
  EXPECT_TRUE(added.done) << added.message;
  // A new member goes at the end of CLUB.TXT, so the positions of the members before him do not
  // shift.
  EXPECT_EQ(read_file("CLUB.TXT"), four_members + crlf_lines({"1600 Ola Gast"}));
  EXPECT_EQ(read_file("GAMES.TXT"), crlf_lines({"Anna Berg 1-0 Ola Gast"}));
}

TEST_F(games_book_test, shows_the_games_and_fills_the_entry_row_from_one) {
  auto book =
      open(four_members, crlf_lines({"2026-01-05 Anna Berg 1-0 Erik Dahl",
                                     "Per Strand 0-1 2105 Jan Gast", "Karin Sand x-x Anna Berg"}));
  // The numbers shown count from 1, while entry_of, change_game and delete_game take positions
  // from 0. A guest's rating stands in front of his name in the row, as it does in the file.
  EXPECT_EQ(book.game_rows(),
            (std::vector<game_row>{{1, "2026-01-05", "Anna Berg", "1-0", "Erik Dahl"},
                                   {2, "", "Per Strand", "0-1", "2105 Jan Gast"},
                                   {3, "", "Karin Sand", "x-x", "Anna Berg"}}));
  // The last value counts a member's games with either colour: Anna Berg is White in game 1 and
  // Black in game 3, which makes 2. The guest Jan Gast gets no row.
  EXPECT_EQ(book.member_rows(), (std::vector<member_row>{{"Anna Berg", 1850, 2},
                                                         {"Erik Dahl", 1900, 1},
                                                         {"Per Strand", 2210, 1},
                                                         {"Karin Sand", 2150, 1}}));
  // The row shows "2105 Jan Gast" as one text, but the entry must split it again into a name and a
  // rating.
  auto outside = entry("Per Strand", '0', "Jan Gast");
  outside.outside_black_rating = 2105;
  EXPECT_EQ(book.entry_of(0), entry("Anna Berg", '1', "Erik Dahl", "2026-01-05"));
  EXPECT_EQ(book.entry_of(1), outside);
  EXPECT_EQ(book.entry_of(2), entry("Karin Sand", 'x', "Anna Berg"));
  // What it gives, Change takes back unchanged.
  for (std::size_t i = 0; i < 3; ++i) {
    // An unchanged entry is answered with a message and makes no undo step; otherwise Undo would
    // offer a step with no visible effect.
    EXPECT_EQ(book.change_game(i, book.entry_of(i)).message,
              "Game " + std::to_string(i + 1) + " is as it was.");
  }
  EXPECT_FALSE(book.can_undo());
}

TEST_F(games_book_test, changes_and_deletes_a_game_in_its_place) {
  const std::string games = crlf_lines(
      {"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Karin Sand", "Karin Sand x-x Anna Berg"});
  auto book = open(four_members, games);
  // Position 1 is game 2. The changed game keeps its line in the file, even though it now has a
  // date and its neighbours have none.
  auto changed = book.change_game(1, entry("Per Strand", 'x', "Karin Sand", "2026-01-12"));
  EXPECT_EQ(changed.message, "Changed game 2.");
  EXPECT_EQ(read_file("GAMES.TXT"),
            crlf_lines({"Anna Berg 1-0 Erik Dahl", "2026-01-12 Per Strand x-x Karin Sand",
                        "Karin Sand x-x Anna Berg"}));
  // Later games move up by one, so what was game 3 is game 2 from here on.
  EXPECT_EQ(book.delete_game(0).message, "Deleted game 1.");
  EXPECT_EQ(read_file("GAMES.TXT"),
            crlf_lines({"2026-01-12 Per Strand x-x Karin Sand", "Karin Sand x-x Anna Berg"}));
  // Position 2 was valid before the deletion. Now it is past the end and is refused with the
  // number a user would see, 3.
  EXPECT_EQ(book.delete_game(2).message, "There is no game 3; there are 2.");
  // The new entry goes through the same name check as an added game, and a refusal leaves both
  // rows standing.
  EXPECT_EQ(book.change_game(0, entry("Per Strand", 'x', "Nobody")).message,
            "\"Nobody\" is not a member of the club.");
  EXPECT_EQ(book.game_rows().size(), 2u);
}

// ---- another program's changes ----------------------------------------------

TEST_F(games_book_test, takes_in_another_programs_change_before_an_edit) {
  auto book = open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl"}));
  // The files are still as the book read them, so there is nothing to take in and the caller need
  // not redraw.
  EXPECT_FALSE(book.refresh());
  // Notepad, with LF line ends, and kvalmark-cli, which adds a player.
  write_file("GAMES.TXT", "Anna Berg 1-0 Erik Dahl\nPer Strand 0-1 Karin Sand\n");
  // The entry below names Maja Lind, whom the book has not seen yet. It can only succeed if
  // CLUB.TXT is read again before the names are checked.
  write_file("CLUB.TXT", four_members + crlf_lines({"1700 Maja Lind"}));
  const auto added = book.add_game(entry("Maja Lind", '1', "Anna Berg"));
  EXPECT_TRUE(added.done);
  EXPECT_TRUE(added.taken_in);
  // The number is 3 and not 2 because the foreign game was taken in before the new one was
  // appended.
  EXPECT_EQ(added.message, "Took in another program's change to the files first. Added game 3.");
  // Saving writes the whole file with CRLF line ends, also for the lines that came in with LF.
  EXPECT_EQ(read_file("GAMES.TXT"),
            crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Karin Sand",
                        "Maja Lind 1-0 Anna Berg"}));
  // The other program's member is neither lost nor written twice.
  EXPECT_EQ(read_file("CLUB.TXT"), four_members + crlf_lines({"1700 Maja Lind"}));
  // On activation the window asks; nothing new, nothing to show.
  EXPECT_FALSE(book.refresh());
  write_file("GAMES.TXT", crlf_lines({"Anna Berg 1-0 Erik Dahl"}));
  EXPECT_TRUE(book.refresh());
  EXPECT_EQ(book.game_rows().size(), 1u);
}

// Both books work on the same two files, but each has its own view of them and its own undo steps.
// An edit first takes in the other's work and then adds to it.
TEST_F(games_book_test, two_copies_of_the_program_keep_each_others_edits) {
  auto first = open();
  games_book second(ops, [](const std::string&) {});
  ASSERT_TRUE(first.add_game(entry("Anna Berg", '1', "Erik Dahl")).done);
  // The second book was opened before any game existed, so adding here has to take in the first
  // book's game or it would overwrite it.
  const auto added = second.add_game(entry("Per Strand", 'x', "Karin Sand"));
  EXPECT_TRUE(added.taken_in);
  ASSERT_TRUE(second.add_member("Maja Lind", 1700).done);
  // The first book learns of Maja Lind and of the second game only while doing this edit, which
  // therefore becomes game 3.
  ASSERT_TRUE(first.add_game(entry("Maja Lind", '0', "Anna Berg")).done);
  EXPECT_EQ(read_file("GAMES.TXT"),
            crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand x-x Karin Sand",
                        "Maja Lind 0-1 Anna Berg"}));
  // Each takes back its own edits only.
  EXPECT_EQ(first.undo_text(), "Undo add game 3");
  // The first undo takes out game 3 and the next one game 1. The second book's game between them
  // stays and becomes game 1.
  ASSERT_TRUE(first.undo().done);
  ASSERT_TRUE(first.undo().done);
  EXPECT_EQ(read_file("GAMES.TXT"), crlf_lines({"Per Strand x-x Karin Sand"}));
  EXPECT_TRUE(second.refresh());
  EXPECT_EQ(second.game_rows(),
            (std::vector<game_row>{{1, "", "Per Strand", "x-x", "Karin Sand"}}));
  EXPECT_EQ(second.undo_text(), "Undo add player Maja Lind");
  // This works only after the first book has withdrawn the game that names Maja Lind; a player who
  // still has games cannot be taken out by Undo.
  EXPECT_TRUE(second.undo().done);
  EXPECT_EQ(read_file("CLUB.TXT"), four_members);
}

// A position means the row as last shown, not the line now in the file. The book looks up that
// row's content in the newly read file and refuses the edit when it is no longer there.
TEST_F(games_book_test, finds_the_game_shown_where_another_program_moved_it) {
  auto book = open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Karin Sand",
                                             "Karin Sand x-x Anna Berg"}));
  // The first game deleted elsewhere: the third shown is now the second.
  write_file("GAMES.TXT", crlf_lines({"Per Strand 0-1 Karin Sand", "Karin Sand x-x Anna Berg"}));
  // Position 2 was "Karin Sand x-x Anna Berg" when shown. It is found again as the second game,
  // and the message gives that present number.
  const auto deleted = book.delete_game(2);
  EXPECT_TRUE(deleted.done);
  EXPECT_EQ(deleted.message,
            "Took in another program's change to the files first. Deleted game 2.");
  EXPECT_EQ(read_file("GAMES.TXT"), crlf_lines({"Per Strand 0-1 Karin Sand"}));
  // The game shown changed elsewhere: refused, the file as the other left it.
  write_file("GAMES.TXT", crlf_lines({"Per Strand 1-0 Karin Sand"}));
  // The row shown says 0-1 and the file now says 1-0. The players are the same, but the match is
  // on the whole game, so the other program's correction is not overwritten.
  const auto refused = book.change_game(0, entry("Per Strand", 'x', "Karin Sand"));
  EXPECT_FALSE(refused.done);
  EXPECT_EQ(refused.message,
            "Took in another program's change to the files first. Game 1 is no longer in "
            "GAMES.TXT as it was; see the list as it is now.");
  EXPECT_EQ(read_file("GAMES.TXT"), crlf_lines({"Per Strand 1-0 Karin Sand"}));
  // A player removed elsewhere is no row to rename.
  write_file("GAMES.TXT", "");
  // GAMES.TXT is emptied along with this because its remaining game names Per Strand and Karin
  // Sand, who both leave the club here.
  write_file("CLUB.TXT", crlf_lines({"1850 Anna Berg", "1900 Erik Dahl"}));
  book.refresh();
  write_file("CLUB.TXT", crlf_lines({"1900 Erik Dahl"}));
  // The row shown at position 0 was Anna Berg, but the first member in the file is now Erik Dahl.
  // Going by position alone would rename him.
  EXPECT_EQ(book.rename_member(0, "Anna Lind").message,
            "Took in another program's change to the files first. \"Anna Berg\" is no longer a "
            "member of the club.");
  EXPECT_EQ(read_file("CLUB.TXT"), crlf_lines({"1900 Erik Dahl"}));
}

TEST_F(games_book_test, shows_why_a_file_does_not_read_and_never_writes_over_it) {
  const std::string broken = crlf_lines({"Anna Berg 1-0 Erik Dahl", "Anna Berg beat Erik Dahl"});
  auto book = open(four_members, broken);
  // The problem names the file and the line, counted from 1, so that the user can find the place
  // in an editor.
  EXPECT_EQ(book.problem(), "GAMES.TXT:2: no result (1-0, 0-1 or x-x).");
  // One bad line makes the whole file unusable: the good first line is not counted as a game
  // either.
  EXPECT_EQ(book.status_line(), "0 games \xC2\xB7 RATING.TXT is not written yet");
  const auto refused = book.add_game(entry("Per Strand", '1', "Karin Sand"));
  EXPECT_FALSE(refused.done);
  EXPECT_EQ(refused.message, "GAMES.TXT:2: no result (1-0, 0-1 or x-x).");
  // Editing the club is refused too, although CLUB.TXT itself reads well, because the two files
  // are only valid together.
  EXPECT_FALSE(book.add_member("Maja Lind", 1700).done);
  EXPECT_FALSE(book.write_rating_file().done);
  EXPECT_EQ(read_file("GAMES.TXT"), broken);
  EXPECT_EQ(read_file("CLUB.TXT"), four_members);
  EXPECT_FALSE(file_exists("RATING.TXT"));
  // Mended in the editor, it reads again.
  write_file("GAMES.TXT", crlf_lines({"Anna Berg 1-0 Erik Dahl", "Anna Berg x-x Erik Dahl"}));
  EXPECT_TRUE(book.refresh());
  EXPECT_EQ(book.problem(), "");
  EXPECT_EQ(book.game_rows().size(), 2u);
  EXPECT_TRUE(book.add_game(entry("Per Strand", '1', "Karin Sand")).done);
}

// ---- the players ------------------------------------------------------------

TEST_F(games_book_test, keeps_the_players_and_refuses_to_remove_one_with_games) {
  auto book =
      open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Anna Berg"}));
  // The new player stands at position 4, which set_rating uses below.
  EXPECT_EQ(book.add_member("Maja Lind", 1700).message, "Added Maja Lind to the club.");
  EXPECT_EQ(book.add_member("maja  LIND", 1700).message,
            "\"maja  LIND\" is, case and blanks aside, the name of \"Maja Lind\" already.");
  EXPECT_EQ(book.add_member("1-0 Lind", 1700).message, "The name begins with a number.");
  EXPECT_EQ(book.set_rating(4, 1725).message, "Maja Lind's rating is 1725.");
  // Removing a member is refused while games name him, since those lines would then name nobody in
  // CLUB.TXT.
  EXPECT_EQ(book.remove_member(0).message, "\"Anna Berg\" has 2 games; delete them first.");
  EXPECT_EQ(book.remove_member(1).message, "\"Erik Dahl\" has 1 game; delete them first.");
  // Karin Sand has no games, so she can go. Maja Lind moves from position 4 to 3 and is then the
  // last row.
  EXPECT_EQ(book.remove_member(3).message, "Removed Karin Sand from the club.");
  EXPECT_EQ(read_file("CLUB.TXT"),
            crlf_lines({"1850 Anna Berg", "1900 Erik Dahl", "2210 Per Strand", "1725 Maja Lind"}));
  // The games still name the players they named.
  EXPECT_EQ(read_file("GAMES.TXT"),
            crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Anna Berg"}));
  EXPECT_EQ(book.member_rows().back(), (member_row{"Maja Lind", 1725, 0}));
}

TEST_F(games_book_test, renames_a_player_in_his_games_too) {
  auto book =
      open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Anna Berg"}));
  // A rename touches both files, and the message counts the changed games: Anna Berg is White in
  // one and Black in the other.
  EXPECT_EQ(book.rename_member(0, "Anna Lind").message,
            "Renamed Anna Berg to Anna Lind, in his 2 games too.");
  EXPECT_EQ(read_file("CLUB.TXT"),
            crlf_lines({"1850 Anna Lind", "1900 Erik Dahl", "2210 Per Strand", "2150 Karin Sand"}));
  EXPECT_EQ(read_file("GAMES.TXT"),
            crlf_lines({"Anna Lind 1-0 Erik Dahl", "Per Strand 0-1 Anna Lind"}));
  EXPECT_EQ(book.rename_member(1, "per strand").message,
            "\"per strand\" is, case and blanks aside, the name of \"Per Strand\" already.");
}

// This is the prefix rule of the entry row seen from the other side: here the guest is in
// GAMES.TXT first, and the new member's name would be the beginning of his. Adding and renaming
// must both check the games already there.
TEST_F(games_book_test, refuses_a_member_whose_name_a_player_from_outside_begins_with) {
  const std::string games = crlf_lines({"Per Strand 1-0 1700 Jan Gast"});
  auto book = open(four_members, games);
  const char* refusal =
      "GAMES.TXT:1: \"Jan Gast\" begins with the name of the member \"Jan\"; a reader of "
      "RATING.TXT would take him for that member.";
  EXPECT_EQ(book.add_member("Jan", 1500).message, refusal);
  EXPECT_EQ(book.rename_member(0, "Jan").message, refusal);
  EXPECT_EQ(read_file("CLUB.TXT"), four_members);
  EXPECT_EQ(read_file("GAMES.TXT"), games);
  EXPECT_FALSE(book.can_undo());
}

// Whichever file call of the save fails, CLUB.TXT and GAMES.TXT are both
// renamed or both as they were: never a GAMES.TXT naming a player CLUB.TXT
// does not have.
TEST_F(games_book_test, a_rename_failing_anywhere_leaves_both_files_as_they_were) {
  const std::string games = crlf_lines({"Anna Berg 1-0 Erik Dahl"});
  const std::string renamed_club =
      crlf_lines({"1850 Anna Lind", "1900 Erik Dahl", "2210 Per Strand", "2150 Karin Sand"});
  // Counts the runs in which a fault really stopped the rename, for the check after the loops.
  int failures = 0;
  for (const auto kind : {file_call::create_new, file_call::write, file_call::sync,
                          file_call::close, file_call::replace, file_call::open_read}) {
    // The nth call of each kind fails in turn. When the save makes fewer than n calls of that
    // kind, the fault is never met and the rename simply succeeds, which is why both outcomes are
    // handled below.
    for (int n = 1; n <= 6; ++n) {
      const working_directory fresh;
      // The fault object is shared by all the runs, so a fault left over must not strike while the
      // new book is being opened.
      ops.disarm();
      auto book = open(four_members, games);
      ops.disarm();
      // The fault is set only once the book is open, so it falls in the rename and not in the
      // first reading.
      ops.arm({kind, n, {5, 13}});
      const auto outcome = book.rename_member(0, "Anna Lind");
      ops.disarm();
      const auto club = read_file("CLUB.TXT");
      const auto now = read_file("GAMES.TXT");
      // A rename reported as done must be complete in both files, even if a fault was set.
      if (outcome.done) {
        EXPECT_EQ(club, renamed_club) << testing::name_of(kind) << " " << n;
        EXPECT_EQ(now, crlf_lines({"Anna Lind 1-0 Erik Dahl"}));
      } else {
        ++failures;
        EXPECT_EQ(club, four_members) << testing::name_of(kind) << " " << n << outcome.message;
        EXPECT_EQ(now, games) << testing::name_of(kind) << " " << n;
        // After a failure the book's own state must match the files: no undo step, and the old
        // name still in the list.
        EXPECT_FALSE(book.can_undo());
        EXPECT_EQ(book.member_rows().front().name, "Anna Berg");
      }
      // The temporary files must be gone after success and failure alike.
      EXPECT_FALSE(file_exists("CLUB.TXT.new"));
      EXPECT_FALSE(file_exists("GAMES.TXT.new")) << testing::name_of(kind) << " " << n;
    }
  }
  // Keeps the test from passing without meeting a fault. There are at most six failures for a kind
  // of call, so more than 6 means that faults of at least two kinds stopped the rename.
  EXPECT_GT(failures, 6);
}

// ---- Undo and Redo ----------------------------------------------------------

TEST_F(games_book_test, undoes_and_redoes_every_edit_in_turn) {
  const std::string games = crlf_lines({"Anna Berg 1-0 Erik Dahl"});
  auto book = open(four_members, games);
  // With no step to take back, the text is the bare word and undo reports that nothing was done.
  EXPECT_EQ(book.undo_text(), "Undo");
  EXPECT_FALSE(book.undo().done);
  // Seven edits, one of each kind. The positions depend on the order: delete_game(1) removes the
  // game added first, and remove_member(4) the player added in the third step, who has no games.
  ASSERT_TRUE(book.add_game(entry("Per Strand", '1', "Karin Sand")).done);
  ASSERT_TRUE(book.change_game(0, entry("Anna Berg", 'x', "Erik Dahl")).done);
  ASSERT_TRUE(book.add_member("Maja Lind", 1700).done);
  ASSERT_TRUE(book.rename_member(2, "Per Strandberg").done);
  ASSERT_TRUE(book.set_rating(3, 2100).done);
  ASSERT_TRUE(book.delete_game(1).done);
  ASSERT_TRUE(book.remove_member(4).done);
  const std::string club_after = read_file("CLUB.TXT");
  const std::string games_after = read_file("GAMES.TXT");
  // Latest edit first, as Undo takes them. Each text keeps the name and number from the time of
  // the edit, so the rename is listed under the old name, Per Strand.
  const char* undone[] = {"remove player Maja Lind",
                          "delete game 2",
                          "rating of Karin Sand",
                          "rename player Per Strand",
                          "add player Maja Lind",
                          "change game 1",
                          "add game 2"};
  for (const char* what : undone) {
    EXPECT_EQ(book.undo_text(), std::string("Undo ") + what);
    EXPECT_EQ(book.undo().message, std::string("Undid ") + what + ".");
  }
  EXPECT_FALSE(book.can_undo());
  // After seven undos both files must be the same, byte for byte, as at the start.
  EXPECT_EQ(read_file("CLUB.TXT"), four_members);
  EXPECT_EQ(read_file("GAMES.TXT"), games);
  // Redo goes the other way, oldest edit first, so the same list is walked from its end.
  for (auto what = std::rbegin(undone); what != std::rend(undone); ++what) {
    EXPECT_EQ(book.redo_text(), std::string("Redo ") + *what);
    EXPECT_TRUE(book.redo().done);
  }
  EXPECT_FALSE(book.can_redo());
  EXPECT_EQ(read_file("CLUB.TXT"), club_after);
  EXPECT_EQ(read_file("GAMES.TXT"), games_after);
  // A new edit ends what could be redone.
  ASSERT_TRUE(book.undo().done);
  ASSERT_TRUE(book.add_game(entry("Per Strandberg", '1', "Karin Sand")).done);
  EXPECT_FALSE(book.can_redo());
}

TEST_F(games_book_test, refuses_an_undo_that_another_programs_change_makes_impossible) {
  auto book = open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl"}));
  ASSERT_TRUE(book.add_game(entry("Per Strand", '1', "Karin Sand")).done);
  ASSERT_TRUE(book.add_member("Maja Lind", 1700).done);
  // Elsewhere Maja gets a game and the added game is corrected.
  const std::string games = crlf_lines(
      {"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Karin Sand", "Maja Lind 1-0 Anna Berg"});
  // Two steps are now in trouble: Maja Lind has a game, and the added game has another result than
  // the one entered.
  write_file("GAMES.TXT", games);
  const std::string club = read_file("CLUB.TXT");
  // The added player is the latest edit and so comes first. Taking her out would leave a game
  // naming a player who is not in the club.
  const auto member = book.undo();
  EXPECT_FALSE(member.done);
  EXPECT_EQ(member.message,
            "Took in another program's change to the files first. Cannot undo add player Maja "
            "Lind: \"Maja Lind\" has 1 game now; another program changed the files meanwhile.");
  // A refused undo keeps its step, so the user can try again once the obstacle is gone.
  EXPECT_TRUE(book.can_undo());
  EXPECT_EQ(book.undo_text(), "Undo add player Maja Lind");
  EXPECT_EQ(read_file("GAMES.TXT"), games);
  EXPECT_EQ(read_file("CLUB.TXT"), club);
  // Her game deleted elsewhere, the undo applies again; the game's does not.
  write_file("GAMES.TXT", crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Karin Sand"}));
  EXPECT_TRUE(book.undo().done);
  EXPECT_EQ(read_file("CLUB.TXT"), four_members);
  // The game was added as 1-0 and now reads 0-1, so it is not removed. The message has no words
  // about taking in a change, because the undo just before already took it in.
  EXPECT_EQ(book.undo().message,
            "Cannot undo add game 2: game 2 is no longer as it was; another program changed the "
            "files meanwhile.");
  EXPECT_EQ(read_file("GAMES.TXT"),
            crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand 0-1 Karin Sand"}));
}

// ---- completion -------------------------------------------------------------

TEST_F(games_book_test, completes_a_name_by_the_beginning_of_any_word) {
  auto book = open(crlf_lines(
      {"1850 Anna Berg", "1900 Erik Anna", "1700 Anna", "1600 Bergit Holm", "1500 Olof Nyman"}));
  struct completion_case {
    const char* typed;
    std::vector<std::string> names;
  };
  // Matches come in the club's order, except that a name equal to the whole text moves to the
  // front. The text must fit from the start of a word, so "nna" finds nobody, while "berg" finds
  // both Berg and Bergit. An empty text gives the whole club.
  const completion_case cases[] = {
      {"an", {"Anna Berg", "Erik Anna", "Anna"}},
      {"ANNA", {"Anna", "Anna Berg", "Erik Anna"}},  // the whole name first
      {"berg", {"Anna Berg", "Bergit Holm"}},
      {"anna  b", {"Anna Berg"}},
      {"nna", {}},
      {"ola", {}},
      {"", {"Anna Berg", "Erik Anna", "Anna", "Bergit Holm", "Olof Nyman"}},
  };
  for (const auto& c : cases) EXPECT_EQ(book.completions(c.typed), c.names) << c.typed;
}

TEST_F(games_book_test, completes_and_writes_a_code_page_letter_in_either_encoding) {
  struct encoding_case {
    const char* name;
    std::string club;  // in the files' encoding
    std::string games_line;
  };
  // Literals are split after some letters because a hex escape in C++ takes in all hex digits that
  // follow it: in "\xC5berg" the b and e would become part of the number. No split is needed
  // before "rjan", as r is no hex digit.
  const encoding_case cases[] = {
      {"Windows-1252",
       crlf_lines({"1850 \xD6rjan \xC5"
                   "berg",
                   "1900 Anna \xD6"
                   "berg"}),
       "Anna \xD6"
       "berg 1-0 \xD6rjan \xC5"
       "berg"},
#ifndef _WIN32  // on Windows the files are in the ANSI code page
      {"UTF-8",
       crlf_lines({"1850 \xC3\x96rjan \xC3\x85"
                   "berg",
                   "1900 Anna \xC3\x96"
                   "berg"}),
       "Anna \xC3\x96"
       "berg 1-0 \xC3\x96rjan \xC3\x85"
       "berg"},
#endif
  };
  for (const auto& c : cases) {
    const working_directory fresh;
    auto book = open(c.club);
    // The expected names are UTF-8 whichever encoding the files have: the book converts when it
    // reads and writes, and its callers see one encoding.
    const std::vector<std::string> both = {
        "\xC3\x96rjan \xC3\x85"
        "berg",
        "Anna \xC3\x96"
        "berg"};
    EXPECT_EQ(book.completions("\xC3\xB6"), both) << c.name;  // ö
    EXPECT_EQ(book.completions("\xC3\x96"), both) << c.name;  // Ö
    // Only one name has a word beginning with this letter, so Å is not treated as a plain A, which
    // would also bring up Anna.
    EXPECT_EQ(book.completions("\xC3\xA5"), std::vector<std::string>{"\xC3\x96rjan \xC3\x85"
                                                                     "berg"})
        << c.name;
    EXPECT_EQ(book.member_rows().front().name,
              "\xC3\x96rjan \xC3\x85"
              "berg")
        << c.name;
    // Typed in UTF-8 and in the wrong case, also for the letters outside ASCII. The line written
    // must have the club's spelling in the file's own encoding.
    const auto added =
        book.add_game(entry("anna \xC3\xB6"
                            "berg",
                            '1',
                            "\xC3\x96RJAN \xC3\x85"
                            "BERG"));
    EXPECT_TRUE(added.done) << c.name << added.message;
    EXPECT_EQ(read_file("GAMES.TXT"), crlf_lines({c.games_line})) << c.name;
    EXPECT_EQ(book.game_rows().front().black,
              "\xC3\x96rjan \xC3\x85"
              "berg")
        << c.name;
    // A letter Windows-1252 has no place for is refused there, not changed.
    const auto polish = book.add_member("\xC5\x81ukasz Nowak", 1500);  // Ł
    // The name is turned into a std::string because comparing two char pointers would compare
    // addresses and not the text.
    EXPECT_EQ(polish.done, std::string(c.name) == "UTF-8") << c.name << polish.message;
  }
}

// ---- the status line, writing and the period's end --------------------------

TEST_F(games_book_test, says_whether_rating_txt_is_what_the_files_make) {
  auto book = open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl"}));
  // The two bytes are the middle dot in UTF-8, the encoding of the texts the book gives out.
  EXPECT_EQ(book.status_line(), "1 game \xC2\xB7 RATING.TXT is not written yet");
  EXPECT_EQ(book.rating_state(), rating_file_state::absent);
  ASSERT_TRUE(book.add_game(entry("Per Strand", '1', "Karin Sand")).done);
  const auto written = book.write_rating_file();
  EXPECT_EQ(written.message, "Wrote RATING.TXT: 4 players, 2 games.");
  EXPECT_EQ(book.status_line(), "2 games \xC2\xB7 RATING.TXT is up to date");
  // Writing RATING.TXT ends the undo history; edits made after it can be undone again, as the undo
  // further down shows.
  EXPECT_FALSE(book.can_undo());
  // When the file already has the right content, the answer says so instead of reporting another
  // write.
  EXPECT_EQ(book.write_rating_file().message, "RATING.TXT is up to date: 4 players, 2 games.");
  ASSERT_TRUE(book.delete_game(1).done);
  EXPECT_EQ(book.status_line(), "1 game \xC2\xB7 RATING.TXT is not up to date");
  EXPECT_EQ(book.rating_state(), rating_file_state::out_of_date);
  // A hand edit of RATING.TXT is seen on activation.
  ASSERT_TRUE(book.undo().done);
  // The undo restores the games that RATING.TXT was made from, and the state is up to date again.
  // It depends on content, not on whether an edit has happened since.
  EXPECT_EQ(book.rating_state(), rating_file_state::up_to_date);
  write_file("RATING.TXT", read_file("RATING.TXT") + "\r\n");
  // refresh watches RATING.TXT as well as the two files that are edited, although only the state
  // shown changes.
  EXPECT_TRUE(book.refresh());
  EXPECT_EQ(book.rating_state(), rating_file_state::out_of_date);
}

TEST_F(games_book_test, calculates_writes_the_list_page_and_opens_it) {
  auto book =
      open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl", "Per Strand x-x Karin Sand"}));
  // Gives the book an undo step, so that the later check proves that calculate ends the history.
  ASSERT_TRUE(book.add_game(entry("Karin Sand", '1', "Anna Berg")).done);
  const auto outcome = book.calculate();
  EXPECT_TRUE(outcome.done);
  EXPECT_EQ(outcome.message, "Wrote 4 players to RESULTAT.TXT.");
  EXPECT_EQ(outcome.players, 4u);
  EXPECT_FALSE(book.can_undo());
  EXPECT_EQ(book.rating_state(), rating_file_state::up_to_date);
  const auto page = std::filesystem::current_path() / list_page_name;
  // The page is reported with its full path, so it can be opened whatever the opener takes as its
  // current directory.
  EXPECT_EQ(std::filesystem::path(outcome.page), page);
  // The opener is called once, with the same path that the outcome reports.
  EXPECT_EQ(opened, std::vector<std::string>{outcome.page});
  const std::string html = read_file(list_page_name);
  EXPECT_NE(html.find("Karin Sand"), std::string::npos);
  // The same run as the calculation's own over the file written.
  const std::string result = read_file("RESULTAT.TXT");
  // Runs the calculation directly over the RATING.TXT that the book wrote. The same RESULTAT.TXT
  // shows that the book adds no rules of its own.
  EXPECT_EQ(calculate(ops).players, 4);
  EXPECT_EQ(read_file("RESULTAT.TXT"), result);
  // A second calculation gives the same files.
  EXPECT_TRUE(book.calculate().done);
  EXPECT_EQ(read_file("RESULTAT.TXT"), result);
  EXPECT_EQ(read_file(list_page_name), html);
}

TEST_F(games_book_test, refuses_to_calculate_without_players) {
  // Built directly, because open() would write a CLUB.TXT and this test needs a directory without
  // one.
  games_book book(ops, [this](const std::string& path) { opened.push_back(path); });
  EXPECT_EQ(book.status_line(), "0 games \xC2\xB7 RATING.TXT is not written yet");
  const auto outcome = book.calculate();
  EXPECT_FALSE(outcome.done);
  EXPECT_EQ(outcome.message,
            "CLUB.TXT: File not found; add the club's players first, or import a hand-made "
            "RATING.TXT.");
  EXPECT_TRUE(opened.empty());
  // The first player starts the club.
  EXPECT_TRUE(book.add_member("Anna Berg", 1850).done);
  // Adding a player creates the missing file, so a new club needs no preparation by hand.
  EXPECT_EQ(read_file("CLUB.TXT"), crlf_lines({"1850 Anna Berg"}));
}

TEST_F(games_book_test, starts_the_next_period_after_the_calculation) {
  auto book = open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl"}));
  // The next period starts from a calculated one: without RATING.TXT it is refused.
  EXPECT_EQ(book.next_period("2026-12-25").message, "RATING.TXT: File not found; calculate first.");
  ASSERT_TRUE(book.calculate().done);
  ASSERT_TRUE(book.add_game(entry("Per Strand", '1', "Karin Sand")).done);
  // The game added after the calculation is not in RATING.TXT. Starting the next period now would
  // close this one without that game in the ratings.
  EXPECT_EQ(book.next_period("2026-12-25").message,
            "RATING.TXT: it is not what CLUB.TXT and GAMES.TXT make; calculate first.");
  // Taking the game back makes RATING.TXT match again, so no new calculation is needed.
  ASSERT_TRUE(book.undo().done);
  const auto period = book.next_period("2026-12-25");
  EXPECT_TRUE(period.done) << period.message;
  EXPECT_EQ(period.message,
            "Kept the period's files in 2026-12-25; 4 players in the next period, with no games "
            "yet.");
  EXPECT_FALSE(book.can_undo());
  EXPECT_TRUE(book.game_rows().empty());
  EXPECT_EQ(book.member_rows().front().name, "Anna Berg");
  // Anna Berg, 1850, beat Erik Dahl, 1900, so her new rating must be higher. It shows that the
  // members carry the calculated ratings into the next period.
  EXPECT_GT(book.member_rows().front().rating, 1850);
  EXPECT_TRUE(file_exists("2026-12-25/GAMES.TXT"));
}

TEST_F(games_book_test, finishes_a_next_period_left_half_done_and_says_so) {
  auto book = open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl"}));
  ASSERT_TRUE(book.calculate().done);
  // The period's files are put in their folder one by one: a failure after
  // the first leaves the period half done.
  for (int n = 1; !file_exists("NEWPERIOD.TXT"); ++n) {
    ASSERT_LT(n, 10) << "no failing call left the period half done";
    ops.disarm();
    ops.arm({file_call::replace, n, {5, 13}});
    // Every try must fail; one that succeeded would finish the period and leave nothing to resume.
    ASSERT_FALSE(book.next_period("2026-12-25").done);
  }
  ops.disarm();
  // A new book stands for the program started again. Its constructor finds the unfinished period
  // and completes it, so the fault has to be taken off first.
  games_book again(ops, [](const std::string&) {});
  EXPECT_EQ(again.notice(),
            "Finished the next period begun earlier and left half done: kept the period's files in "
            "2026-12-25; 4 players in the next period, with no games yet.");
  EXPECT_FALSE(file_exists("NEWPERIOD.TXT"));
  EXPECT_TRUE(again.game_rows().empty());
  EXPECT_TRUE(file_exists("2026-12-25/GAMES.TXT"));
  EXPECT_TRUE(again.add_game(entry("Per Strand", '1', "Karin Sand")).done);
  // The notice is for the start only and is gone after the first edit.
  EXPECT_EQ(again.notice(), "");
}

TEST_F(games_book_test, imports_a_hand_made_rating_file_listing_its_findings) {
  games_book book(ops, [](const std::string&) {});
  // Each player has a name, a rating, one line for each game and a closing "#". A game line gives
  // the result, the opponent's rating and his name, so the one game appears twice, once from each
  // side.
  const std::string hand_made = crlf_lines(
      {"Anna Berg", "1850", "1 1900 Erik Dahl", "#", "Erik Dahl", "1900", "0 1800 Anna Berg", "#"});
  write_file("RATING.TXT", hand_made);
  std::vector<std::string> findings;
  const auto refused = book.import_rating_file(findings);
  EXPECT_FALSE(refused.done);
  EXPECT_EQ(findings, std::vector<std::string>{
                          "RATING.TXT:7: warning: the opponent's rating 1800 is not \"Anna "
                          "Berg\"'s present rating 1850 (line 2)."});
  EXPECT_FALSE(file_exists("CLUB.TXT"));
  write_file("RATING.TXT", crlf_lines({"Anna Berg", "1850", "1 1900 Erik Dahl", "#", "Erik Dahl",
                                       "1900", "0 1850 Anna Berg", "#"}));
  const auto imported = book.import_rating_file(findings);
  EXPECT_TRUE(imported.done) << imported.message;
  EXPECT_EQ(imported.message, "Wrote CLUB.TXT: 2 players, and GAMES.TXT: 1 game.");
  // The list still held the earlier warning, so the import must empty it before adding its own
  // findings.
  EXPECT_TRUE(findings.empty());
  // The two mirrored lines, Anna's 1 and Erik's 0, become a single game with Anna Berg as White.
  EXPECT_EQ(book.game_rows(), (std::vector<game_row>{{1, "", "Anna Berg", "1-0", "Erik Dahl"}}));
}

TEST_F(games_book_test, exports_the_list_as_a_page_or_for_a_spreadsheet) {
  auto book = open(four_members, crlf_lines({"Anna Berg 1-0 Erik Dahl"}));
  EXPECT_EQ(book.export_list("list.csv", true, false).message, "RATING.TXT: File not found.");
  ASSERT_TRUE(book.calculate().done);
  // The first flag asks for the spreadsheet form and not the page. With the second one set too,
  // the fields are separated by semicolons.
  EXPECT_EQ(book.export_list("list.csv", true, true).message, "Wrote list.csv: 4 players.");
  EXPECT_NE(read_file("list.csv").find("Anna Berg;"), std::string::npos);
  EXPECT_TRUE(book.export_list("list.html", false, false).done);
  // The exported page is the same, byte for byte, as the one calculate wrote.
  EXPECT_EQ(read_file("list.html"), read_file(list_page_name));
  // The name of one of the program's own files is refused as a target, since the export would
  // replace the games.
  EXPECT_FALSE(book.export_list("GAMES.TXT", false, false).done);
}

// ---- the same period through kvalmark-cli -----------------------------------

// kvalmark-cli, which the build puts beside the test program.
std::filesystem::path cli_program() {
#ifdef _WIN32
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // The returned length leaves out the closing zero, so the string is built from exactly n
  // characters.
  return std::filesystem::path(std::string(path, n)).parent_path() / "kvalmark-cli.exe";
#else
  // The link is provided by Linux and leads to the running test program, so the result does not
  // depend on the current directory.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kvalmark-cli";
#endif
}

// Runs it in the working directory; its words, every one a plain word.
int run_cli(const std::string& arguments) {
#ifdef _WIN32
  const std::string command = cli_program().string() + " " + arguments + " >NUL 2>&1";
#else
  // The quotes keep a program path with blanks in one piece, while the arguments stay unquoted so
  // that the shell splits them into words.
  const std::string command = "'" + cli_program().string() + "' " + arguments + " >/dev/null 2>&1";
#endif
  return std::system(command.c_str());
}

TEST_F(games_book_test, ten_games_give_the_files_kvalmark_cli_gives) {
  struct typed_game {
    const char* date;
    const char* white;
    char result;
    const char* black;
    std::optional<std::int32_t> outside_black;
    const char* words;  // the same game on kvalmark-cli's command line
  };
  // The typed names vary in case and blanks, and one draw is a capital X, while the command lines
  // have the exact spelling. Equal files at the end therefore also show that the entry row tidies
  // what is typed.
  const typed_game games[] = {
      {"2026-01-05",
       "anna berg",
       '1',
       "Erik Dahl",
       {},
       "--date 2026-01-05 Anna Berg 1-0 Erik Dahl"},
      {"2026-01-05",
       "Per Strand",
       'x',
       "karin sand",
       {},
       "--date 2026-01-05 Per Strand x-x Karin Sand"},
      {"2026-01-12",
       "Erik Dahl",
       '0',
       "Per Strand",
       {},
       "--date 2026-01-12 Erik Dahl 0-1 Per Strand"},
      {"2026-01-12",
       "Karin Sand",
       '1',
       "Anna Berg",
       {},
       "--date 2026-01-12 Karin Sand 1-0 Anna Berg"},
      {"", "Anna Berg", 'X', "Per Strand", {}, "Anna Berg x-x Per Strand"},
      {"", "KARIN SAND", '0', "Erik Dahl", {}, "Karin Sand 0-1 Erik Dahl"},
      {"2026-01-19", "Per Strand", '1', "Jan Gast", 2105,
       "--date 2026-01-19 Per Strand 1-0 2105 Jan Gast"},
      {"2026-01-19",
       "Erik  Dahl",
       'x',
       "Anna Berg",
       {},
       "--date 2026-01-19 Erik Dahl x-x Anna Berg"},
      {"2026-01-26",
       "Anna Berg",
       '0',
       "Karin Sand",
       {},
       "--date 2026-01-26 Anna Berg 0-1 Karin Sand"},
      {"2026-01-26",
       "Per Strand",
       '1',
       "Erik Dahl",
       {},
       "--date 2026-01-26 Per Strand 1-0 Erik Dahl"},
  };
  // Both paths are absolute, since the test changes the current directory between them and still
  // reads from the first folder at the end.
  const auto cli_folder = std::filesystem::current_path() / "cli";
  const auto book_folder = std::filesystem::current_path() / "book";
  std::filesystem::create_directory(cli_folder);
  std::filesystem::create_directory(book_folder);

  std::filesystem::current_path(cli_folder);
  write_file("CLUB.TXT", four_members);
  for (const auto& g : games) {
    ASSERT_EQ(run_cli(std::string("game add ") + g.words), 0) << g.words;
  }
  // A correction: the fourth game was a draw.
  ASSERT_EQ(run_cli("game edit 4 --date 2026-01-12 Karin Sand x-x Anna Berg"), 0);
  ASSERT_EQ(run_cli("rate"), 0);

  std::filesystem::current_path(book_folder);
  // Writes the same four members into the second folder, so both runs start alike and without
  // games.
  auto book = open();
  for (const auto& g : games) {
    auto typed = entry(g.white, g.result, g.black, g.date);
    typed.outside_black_rating = g.outside_black;
    const auto added = book.add_game(typed);
    ASSERT_TRUE(added.done) << added.message;
  }
  // The entry is taken from the book and only its result is changed, as a user would do it, so the
  // date has to survive the way through the entry row.
  auto corrected = book.entry_of(3);
  corrected.result = 'x';
  ASSERT_TRUE(book.change_game(3, corrected).done);
  ASSERT_TRUE(book.calculate().done);

  // Compares the two inputs as well as the two calculated files, so a difference can be traced to
  // the step where it first arises.
  for (const char* name : {"CLUB.TXT", "GAMES.TXT", "RATING.TXT", "RESULTAT.TXT"}) {
    EXPECT_EQ(read_file(name), read_file((cli_folder / name).string())) << name;
  }
  // Goes back to the fixture's own directory before it is cleaned up; Windows does not remove a
  // directory that is some process's current one.
  std::filesystem::current_path(dir.path());
}

}  // namespace
}  // namespace kvalmark::entry
