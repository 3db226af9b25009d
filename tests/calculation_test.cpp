/*
 * Runs the whole calculation on rating files made for the purpose and compares the result file
 * byte for byte, or the error by its code, line and file name. The fixture puts a test in a
 * working directory, where calculate() reads RATING.TXT and writes RESULTAT.TXT. One helper writes
 * the input, runs and answers the result; another expects the run to fail. The player table
 * outlives the run, so some tests look into it with loadplayer afterwards. Where the data would be
 * too large to store, a file layer makes the rating file's bytes as they are read.
 */
#include "calculation.hpp"

#ifndef _WIN32
#include <dirent.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "forwarding_fileops.hpp"
#include "ioerror.hpp"
#include "playertable.hpp"
#include "test_support.hpp"
#include "text_reader.hpp"

namespace kvalmark {
namespace {

using testing::crlf_lines;
using testing::file_exists;
using testing::read_file;
using testing::write_file;

// 56 bytes: two empty lines, the title after 42 blanks and another empty line. Its four line ends
// are the 4 that the capacity test adds to the number of players.
const std::string header = "\r\n\r\n" + std::string(42, ' ') + "Rating\r\n\r\n";

// A result line for a name of at most 24 bytes and a rating of 4 characters.
std::string line24(const std::string& name, const std::string& rest) {
  // The rating starts after 24 + 29 = 53 bytes whatever the name's length. The subtraction is
  // unsigned, so a name over 29 bytes must not come here. With a rest of 13 characters, such as
  // "2229 (-2 : 4)", a line is 24 + 29 + 13 + 2 = 68 bytes.
  return std::string(24, ' ') + name + std::string(29 - name.size(), ' ') + rest + "\r\n";
}

#ifndef _WIN32
// Counts the entries of the process's descriptor directory, with "." and ".." and the descriptor
// that reads the directory among them. The number means something only beside another one taken
// the same way. Where the directory cannot be opened the answer is 0.
int open_descriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  return count;
}
#endif

// GoogleTest makes a new fixture object for each test, so no directory and no kept error line
// passes from one test to the next.
class CalculationTest : public ::testing::Test {
 protected:
  // Runs on `rating_file` and answers the result file.
  std::string result_of(std::string_view rating_file) {
    write_file("RATING.TXT", rating_file);
    calculate();
    return read_file("RESULTAT.TXT");
  }

  // Runs on `rating_file`, expecting a failure; answers its code.
  int failure_of(std::string_view rating_file) {
    write_file("RATING.TXT", rating_file);
    const auto error = testing::run_error_of();
    // A run that succeeds comes back as code 0, so it is reported here in words and not just as a
    // code that differs from the expected one.
    EXPECT_NE(error.code, 0) << "the run succeeded";
    // The answer has room for the code alone, so the line is kept aside; the next failure replaces
    // it.
    last_error_line_ = error.line;
    return error.code;
  }

  testing::working_directory dir_;
  std::int64_t last_error_line_ = 0;
};

// Blanks before a later player's name are dropped, and an empty line between games counts for
// nothing: Player B still has 2 games.
TEST_F(CalculationTest, WorkedExampleOfTheRun) {
  const auto input = crlf_lines({"Player A", "1850", "1 1900 club match", "x 1800", "0 2000", "#",
                                 "  Player B", "2210", "1 2150", "", "x 2300", "#"});
  EXPECT_EQ(result_of(input),
            header + line24("Player B", "2218 (+8 : 2)") + line24("Player A", "1856 (+6 : 3)"));
  // After the run the table stands in the order of the result, counted from 1: player 1 is Player
  // B, though he comes second in the input. His change is kept as 8.5 and is rounded to 8 only for
  // the list.
  EXPECT_EQ(loadplayer(1).change, 8.5);
  EXPECT_EQ(loadplayer(2).change, 6);
}

TEST_F(CalculationTest, WorkedExampleOfTheResultFileIs328Bytes) {
  // Player A +7 in 5 games, B -2.5 in 4 (halved), C no games, D -0.5 in 3.
  const auto input = crlf_lines({"Player A", "1706",   "1 1706",   "0 1706",   "x 1870", "x 1706",
                                 "x 1706",   "#",      "Player B", "2231",     "1 2231", "0 2231",
                                 "x 2231",   "x 2121", "#",        "Player C", "1713",   "#",
                                 "Player D", "2205",   "1 2205",   "0 2205",   "x 2185", "#"});
  // A gains 16 - 16 + 7 + 0 + 0 = 7. B's games sum to -5 and D's to -1, halved to -2.5 and -0.5
  // because both are rated 2200 or more; rounded to even they leave 2229 and 2205. A and C both
  // end at 1713, and A comes first as he does in the input.
  const auto result = result_of(input);
  EXPECT_EQ(result, header + line24("Player B", "2229 (-2 : 4)") +
                        line24("Player D", "2205 (-0 : 3)") + line24("Player A", "1713 (+7 : 5)") +
                        line24("Player C", "1713 (+0 : 0)"));
  // The header's 56 bytes and four lines of 68: 56 + 272 = 328.
  EXPECT_EQ(result.size(), 328u);
}

struct run_case {
  const char* what;
  std::string input;
  std::string result_lines;  // after the header
};

// The cases for 2199 and 2200 pin what the halving goes by: the rating a player begins with. Two
// wins from 2199 give 16 + 16 = 32, although the first alone would carry him past 2200; three
// losses from 2200 give 3 * -8 = -24, although the first takes him below it.
TEST_F(CalculationTest, ReadingRulesThroughTheRun) {
  // The first character of a game line is the result, and the number begins right after it.
  // "11500" is thus a win against 1500, while in "10 1500" the number ends at the blank, so the
  // opponent is rated 0 and 1500 is skipped as text. $5DC is 1500 in hexadecimal, which makes that
  // game a loss against an equal, -16.
  const std::vector<run_case> cases = {
      {"a player without games", crlf_lines({"Solo", "1500", "#"}),
       line24("Solo", "1500 (+0 : 0)")},
      {"first name keeps leading blanks, later ones lose them, trailing blanks stay",
       crlf_lines({" \tFirst ", "1500", "#", " \t Second  ", "1400", "#"}),
       line24(" \tFirst ", "1500 (+0 : 0)") + line24("Second  ", "1400 (+0 : 0)")},
      {"blank lines and leading white space change nothing",
       crlf_lines({"P", "", "  1500", "", "\t 1 1500", "", "   #", "", ""}),
       line24("P", "1516 (+16 : 1)")},
      {"text after numbers is skipped", crlf_lines({"P", "1500 points", "1 1500\tOpponent X", "#"}),
       line24("P", "1516 (+16 : 1)")},
      {"the result character needs no blank", crlf_lines({"P", "1500", "11500", "#"}),
       line24("P", "1516 (+16 : 1)")},
      {"\"10 1500\" is a win against 0", crlf_lines({"P", "1500", "10 1500", "#"}),
       line24("P", "1501 (+1 : 1)")},
      {"a game line without a number takes the next line's token",
       crlf_lines({"P", "1500", "1", "1500 name", "#"}), line24("P", "1516 (+16 : 1)")},
      {"numbers with signs, zeros and hexadecimal", crlf_lines({"P", "+01500", "0 $5DC", "#"}),
       line24("P", "1484 (-16 : 1)")},
      // Halved from 2200: +12 against 4100 (band 4), -1 against 9999 and +15
      // against 5000 (the top band), the last read the general way; the
      // rating after the "#" read with the record's end.
      {"ratings of 4096 and up",
       crlf_lines({"P", "4200", "1 4100", "0 9999 name", "x  5000", "#", "Q", "4096", "#"}),
       line24("P", "4213 (+13 : 3)") + line24("Q", "4096 (+0 : 0)")},
      {"text after # becomes the next name", crlf_lines({"A", "1500", "# B", "1600", "#"}),
       line24("B", "1600 (+0 : 0)") + line24("A", "1500 (+0 : 0)")},
      {"a Ctrl-Z ends the data",
       crlf_lines({"P", "1500", "#"}) + "\x1A"
                                        "garbage\r\n#\r\n",
       line24("P", "1500 (+0 : 0)")},
      {"lone CR line ends", "A\r1500\r1 1500\r#\rB\r1600\r#\r",
       line24("B", "1600 (+0 : 0)") + line24("A", "1516 (+16 : 1)")},
      {"no line end after the last #", "P\r\n1500\r\n#", line24("P", "1500 (+0 : 0)")},
      {"equal new ratings keep input order",
       crlf_lines({"A", "1500", "#", "B", "1500", "#", "C", "1600", "#"}),
       line24("C", "1600 (+0 : 0)") + line24("A", "1500 (+0 : 0)") + line24("B", "1500 (+0 : 0)")},
      {"a 2199 player is never halved", crlf_lines({"P", "2199", "1 2199", "1 2199", "#"}),
       line24("P", "2231 (+32 : 2)")},
      {"a 2200 player is always halved",
       crlf_lines({"P", "2200", "0 2200", "0 2200", "0 2200", "#"}), line24("P", "2176 (-24 : 3)")},
      {"-0.5 keeps the rating and prints -0", crlf_lines({"P", "2205", "x 2185", "#"}),
       line24("P", "2205 (-0 : 1)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A directory for the case alone, so that no result of the case before can pass for this
    // one's.
    testing::working_directory dir;
    EXPECT_EQ(result_of(c.input), header + c.result_lines);
  }
}

struct rounding_case {
  std::vector<std::string> games;  // for a player rated 2200: every change halved
  std::string rest;
};

// From 2200 a draw with 2211 is worth 1 before halving and a draw with 2260 is worth 3. So 1.5 +
// 0.5 + 0.5 = 2.5 goes down to 2 and 1.5 + 1.5 + 0.5 = 3.5 goes up to 4, where rounding halves
// away from zero would make the first 3. A change rounded to nothing keeps its sign: -0.5 prints
// as -0.
TEST_F(CalculationTest, ChangesRoundHalvesToEven) {
  const std::vector<rounding_case> cases = {
      {{"x 2189"}, "2200 (-0 : 1)"},                      // -0.5
      {{"x 2211"}, "2200 (+0 : 1)"},                      // 0.5
      {{"1 2200", "x 2211"}, "2208 (+8 : 2)"},            // 8.5
      {{"1 2200", "x 2260"}, "2210 (+10 : 2)"},           // 9.5
      {{"x 2260", "x 2211", "x 2211"}, "2202 (+2 : 3)"},  // 2.5
      {{"x 2260", "x 2260", "x 2211"}, "2204 (+4 : 3)"},  // 3.5
      {{"x 2140", "x 2189", "x 2189"}, "2198 (-2 : 3)"},  // -2.5
      {{"x 2140"}, "2198 (-2 : 1)"},                      // -1.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    std::string input = "P\r\n2200\r\n";
    for (const auto& game : c.games) input += game + "\r\n";
    input += "#\r\n";
    EXPECT_EQ(result_of(input), header + line24("P", c.rest));
  }
}

TEST_F(CalculationTest, CapacityIsExactly100000Players) {
  std::string input;
  // One player more than the table takes. Counting starts at 0, so p99999 is the last one taken
  // and p100000 is left out without an error. With all ratings equal, the input order is kept and
  // p99999 ends the list.
  for (int i = 0; i < player_capacity + 1; ++i)
    input += "p" + std::to_string(i) + "\r\n1000\r\n#\r\n";
  const auto result = result_of(input);
  std::size_t lines = 0;
  for (std::size_t at = result.find("\r\n"); at != std::string::npos;
       at = result.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 4u + player_capacity);
  const std::string last_line = line24("p99999", "1000 (+0 : 0)");
  EXPECT_EQ(result.substr(result.size() - last_line.size()), last_line);
  EXPECT_EQ(result.find("p100000 "), std::string::npos);
}

struct failure_case {
  const char* what;
  std::string input;
  int code;
  std::int64_t line;
};

TEST_F(CalculationTest, BadRatingFilesFailAndLeaveAnEmptyResult) {
  const std::vector<failure_case> cases = {
      {"an invalid opponent rating", crlf_lines({"P", "1500", "1 15OO", "#"}), 106, 3},
      {"a rating directly followed by a comma", crlf_lines({"P", "1500,", "#"}), 106, 2},
      {"a file beginning with a blank line", crlf_lines({"", "Name", "1500", "#"}), 106, 2},
      {"2147483648", crlf_lines({"P", "2147483648", "#"}), 106, 2},
      {"junk after a rating's hexadecimal digits", crlf_lines({"P", "$7D0Z", "#"}), 106, 2},
      {"junk after an opponent's hexadecimal digits",
       crlf_lines({"P", "1500", "1 $12G", "0 1500", "#"}), 106, 3},
      {"junk after the hexadecimal digits after a #",
       crlf_lines({"P", "1500", "#", "Q", "$7D0Z", "#"}), 106, 5},
      {"a game line without a number before a #", crlf_lines({"P", "1500", "1", "#"}), 106, 4},
      {"two # lines in a row", crlf_lines({"P", "1500", "#", "#", "Q", "#"}), 106, 5},
      // The data ends while a player is still open.
      {"an empty file", "", 100, 1},
      {"white space only", " \r\n\t\r\n", 100, 3},
      {"only Ctrl-Z", "\x1A", 100, 1},
      {"only a name", "Name\r\n", 100, 2},
      {"only a name and a rating", crlf_lines({"Name", "1500"}), 100, 3},
      {"a last player without #", crlf_lines({"A", "1500", "#", "B", "1500", "1 1500"}), 100, 7},
      {"lines ending in a lone LF", "A\n1500\n1 1500\n#\n", 100, 1},
      {"a game line whose number is cut by the end", crlf_lines({"P", "1500"}) + "1", 100, 3},
      // Not a result character.
      {"an upper-case X", crlf_lines({"P", "1500", "X 1500", "#"}), 106, 3},
      {"a stray word", crlf_lines({"P", "1500", "1 1500", "draw 1500", "#"}), 106, 4},
      // New ratings beyond 32 bits.
      {"a rating overflowing upwards", crlf_lines({"P", "2147483640", "1 2147483640", "#"}), 106,
       4},
      {"a rating overflowing downwards", crlf_lines({"P", "-2147483648", "0 -2147483648", "#"}),
       106, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::working_directory dir;
    // Old contents show that the result file is emptied before the data is judged: a bad rating
    // file leaves it empty, not as it was.
    write_file("RESULTAT.TXT", "old contents");
    EXPECT_EQ(failure_of(c.input), c.code);
    EXPECT_EQ(last_error_line_, c.line);
    EXPECT_EQ(read_file("RESULTAT.TXT"), "");
  }
}

// The rating file is opened before the result file is touched, so its absence costs nothing. The
// error's line is 0, as the fault lies in no line.
TEST_F(CalculationTest, MissingRatingFileLeavesTheResultAsItWas) {
  write_file("RESULTAT.TXT", "old contents");
  EXPECT_EQ(testing::run_error_of(), (testing::run_error{2, 0, "RATING.TXT", "File not found"}));
  EXPECT_EQ(read_file("RESULTAT.TXT"), "old contents");
}

// For root the system opens a file for writing whatever its mode bits say, so the refusal has to
// come from looking at the bits themselves.
TEST_F(CalculationTest, ReadOnlyResultFileIsAccessDeniedEvenForRoot) {
  write_file("RATING.TXT", crlf_lines({"P", "1500", "#"}));
  write_file("RESULTAT.TXT", "old contents");
  std::filesystem::permissions("RESULTAT.TXT",
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(testing::run_error_of(),
            (testing::run_error{5, 0, "RESULTAT.TXT", "File access denied"}));
  EXPECT_EQ(read_file("RESULTAT.TXT"), "old contents");
}

TEST_F(CalculationTest, DirectoriesInPlaceOfTheFilesAreAccessDenied) {
  std::filesystem::create_directory("RATING.TXT");
  EXPECT_EQ(testing::run_error_of(),
            (testing::run_error{5, 0, "RATING.TXT", "File access denied"}));
  // The run stopped at the rating file, so it had not yet made a result file.
  EXPECT_FALSE(file_exists("RESULTAT.TXT"));
  std::filesystem::remove("RATING.TXT");
  write_file("RATING.TXT", crlf_lines({"P", "1500", "#"}));
  std::filesystem::create_directory("RESULTAT.TXT");
  EXPECT_EQ(testing::run_error_of(),
            (testing::run_error{5, 0, "RESULTAT.TXT", "File access denied"}));
}

// Windows has neither descriptors to count nor names differing only in case;
// its file layer's own tests cover both.
#ifndef _WIN32
TEST_F(CalculationTest, FailedRunReleasesBothFilesAndTheNextRunWorks) {
  // Compared before and after a failed run and again after a good one: a file left open by either
  // would raise the count. The good run also shows that the failed one leaves nothing behind that
  // disturbs the next.
  const int before = open_descriptors();
  EXPECT_EQ(failure_of(crlf_lines({"P", "1500", "X", "#"})), 106);
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(result_of(crlf_lines({"P", "1500", "#"})), header + line24("P", "1500 (+0 : 0)"));
  EXPECT_EQ(open_descriptors(), before);
}

// Upper-case letters come before lower-case ones in byte order: 'R' is 0x52 and 'r' is 0x72.
// "Rating.txt" is therefore taken before "rating.txt", and the same holds for the result file.
TEST_F(CalculationTest, FileNamesMatchIgnoringCaseFirstInByteOrder) {
  // Made in both orders, so that neither the order of making nor the order
  // in which the file system lists them decides.
  for (const bool lower_first : {true, false}) {
    SCOPED_TRACE(lower_first ? "lower case made first" : "mixed case made first");
    testing::working_directory dir;
    const auto lower = [] {
      write_file("rating.txt", crlf_lines({"Lower", "1500", "#"}));
      write_file("resultat.txt", "old lower");
    };
    const auto mixed = [] {
      write_file("Rating.txt", crlf_lines({"Mixed", "1500", "#"}));
      write_file("Resultat.txt", "old mixed");
    };
    if (lower_first) {
      lower();
      mixed();
    } else {
      mixed();
      lower();
    }
    const auto summary = calculate();
    EXPECT_EQ(summary.result_file, "Resultat.txt");
    EXPECT_EQ(summary.players, 1);
    EXPECT_EQ(read_file("Resultat.txt"), header + line24("Mixed", "1500 (+0 : 0)"));
    EXPECT_EQ(read_file("resultat.txt"), "old lower");
    // A variant of the name was there to write to, so no file under the exact name is made beside
    // it.
    EXPECT_FALSE(file_exists("RESULTAT.TXT"));
  }
}

// The exact result file is empty and still taken: its being there decides, not what it holds.
TEST_F(CalculationTest, TheExactNamesComeBeforeAnyVariant) {
  write_file("Rating.txt", crlf_lines({"Mixed", "1500", "#"}));
  write_file("Resultat.txt", "old");
  write_file("RATING.TXT", crlf_lines({"Upper", "1500", "#"}));
  write_file("RESULTAT.TXT", "");
  EXPECT_EQ(calculate().result_file, "RESULTAT.TXT");
  EXPECT_EQ(read_file("RESULTAT.TXT"), header + line24("Upper", "1500 (+0 : 0)"));
  EXPECT_EQ(read_file("Resultat.txt"), "old");
}
#endif

TEST_F(CalculationTest, CalculateratingClosesTheWindowOnlyOnSuccess) {
  int closed = 0;
  // The directory has no RATING.TXT yet, so this first call fails, and the window must stay open.
  EXPECT_THROW(calculaterating([&] { ++closed; }), ioerror);
  EXPECT_EQ(closed, 0);
  write_file("RATING.TXT", crlf_lines({"P", "1500", "#"}));
  calculaterating([&] { ++closed; });
  EXPECT_EQ(closed, 1);
}

// A rating file whose bytes a test makes as they are read: the file opened
// stands in for it, and reads of it go to the test's own `read`.
class made_rating_fileops : public testing::forwarding_fileops {
 public:
  // The real file is opened so that the handle is a real one, which the real layer can close
  // later. Remembering it is how a derived `read` tells the rating file from other files.
  file_error open_read(const std::string& path, file_handle& file) override {
    const file_error error = real().open_read(path, file);
    rating_ = file;
    return error;
  }

 protected:
  file_handle rating_ = no_file;
};

// A rating file without an end: its first bytes, then `piece` over and over,
// made as they are read, never stored.
class endless_fileops final : public made_rating_fileops {
 public:
  endless_fileops(std::string start, std::string piece)
      : start_(std::move(start)), piece_(std::move(piece)) {}
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    if (file != rating_) return real().read(file, buffer, size, got);
    // Fills the buffer in full on each call, going round as often as `piece` is shorter than the
    // room left, so the reader never meets an end. `piece` must not be empty, as the position is
    // taken modulo its length.
    for (got = 0; got < size;) {
      const auto at = static_cast<std::size_t>(served);
      // With an empty start and a piece of 4096 bytes, position 5000 continues at byte 5000 % 4096
      // = 904 of the piece.
      const std::string_view from =
          at < start_.size()
              ? std::string_view(start_).substr(at)
              : std::string_view(piece_).substr((at - start_.size()) % piece_.size());
      const std::size_t n = std::min(from.size(), size - got);
      std::memcpy(buffer + got, from.data(), n);
      got += n;
      served += static_cast<std::int64_t>(n);
    }
    return {};
  }
  file_error close(file_handle file) override {
    ++closed;
    return real().close(file);
  }
  std::int64_t served = 0;
  int closed = 0;

 private:
  std::string start_, piece_;
};

// Whatever the file holds, the names and the table stay within the run's
// cap: the run ends with "Out of memory" having read no more than that, and
// releases both files; a name far beyond any club's is still read whole.
TEST_F(CalculationTest, NamesBeyondTheMemoryCapEndTheRun) {
  const std::string long_name(1 << 20, 'n');
  struct endless_case {
    const char* what;
    std::string start, piece;
  } cases[] = {
      {"one name without an end", "", std::string(4096, 'x')},
      {"players of long names, one after another", "", long_name + "\r\n1500\r\n#\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file has to exist for the open to succeed; its own bytes are never read.
    write_file("RATING.TXT", "stands for the endless file");
    endless_fileops ops(c.start, c.piece);
    EXPECT_THROW(calculate(ops), out_of_memory);
    // Two closes: the rating file and the result file.
    EXPECT_EQ(ops.closed, 2);
    EXPECT_LE(ops.served, static_cast<std::int64_t>(run_memory_cap));
    // Without a lower bound a run that gave up after a few bytes would pass too.
    EXPECT_GT(ops.served, static_cast<std::int64_t>(run_memory_cap / 4));
    EXPECT_EQ(read_file("RESULTAT.TXT"), "");
  }
  write_file("RATING.TXT", crlf_lines({long_name, "1500", "#"}));
  ASSERT_EQ(calculate().players, 1);
  EXPECT_EQ(loadplayer(1).name, long_name);
}

// A rating file of one player whose name is `length` bytes, made as it is
// read.
class long_name_fileops final : public made_rating_fileops {
 public:
  explicit long_name_fileops(std::int64_t length) : length_(length) {}
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    if (file != rating_) return real().read(file, buffer, size, got);
    const std::string_view tail = "\r\n1500\r\n#\r\n";
    const auto whole = length_ + static_cast<std::int64_t>(tail.size());
    // At the end nothing is left and `got` is 0, which the reader takes as the end of the file.
    got = static_cast<std::size_t>(std::min<std::int64_t>(whole - served_, size));
    // How many of these bytes still belong to the name; 0 once the name is behind. With a length
    // of 10, 8 bytes served and room for 6, two are 'n' and the other four are the tail's first,
    // "\r\n15".
    const auto name_part =
        static_cast<std::size_t>(std::clamp<std::int64_t>(length_ - served_, 0, got));
    std::memset(buffer, 'n', name_part);
    for (std::size_t i = name_part; i < got; ++i) {
      buffer[i] = tail[static_cast<std::size_t>(served_ + i - length_)];
    }
    served_ += static_cast<std::int64_t>(got);
    return {};
  }

 private:
  std::int64_t length_;
  std::int64_t served_ = 0;
};

// Read in pieces, a name's string grows by doubling, up to twice its length:
// the cap counts that room beside the name's copy in the table. Here twice
// the name fits the cap, its room and its copy do not.
TEST_F(CalculationTest, TheCapCountsTheRoomANamesStringHasTaken) {
  write_file("RATING.TXT", "stands for the generated file");
  const auto table = static_cast<std::int64_t>(player_table_bytes);
  const auto cap = static_cast<std::int64_t>(run_memory_cap);
  // Twice the name and the table just within the cap.
  const std::int64_t length = (cap - table) / 2 - (1 << 20);
  std::size_t room = 0;
  {
    // Reads the name once with the run's own reader to learn how much room its string takes. The
    // block ends before the calculation starts, so this copy's memory is given back first.
    long_name_fileops ops(length);
    iostatus status;
    text_reader reader(ops, status);
    reader.open("RATING.TXT");
    std::string name;
    ASSERT_TRUE(reader.read_line(name));
    ASSERT_EQ(name.size(), static_cast<std::size_t>(length));
    room = name.capacity();
  }
  // How a string grows is the standard library's choice. These two checks make sure that the sizes
  // really lie on either side of the cap, without which the failure below would show nothing.
  ASSERT_LE(2 * length + table, cap);
  ASSERT_GT(static_cast<std::int64_t>(room) + length + table, cap);
  // A new layer, since the first one has served its bytes to the end.
  long_name_fileops ops(length);
  EXPECT_THROW(calculate(ops), out_of_memory);
}

// A code without a text of its own, such as 32 or 112, is given by its number.
TEST(IoError, Messages) {
  EXPECT_EQ(iomessage(2), "File not found");
  EXPECT_EQ(iomessage(3), "Invalid filename");
  EXPECT_EQ(iomessage(4), "Too many open files");
  EXPECT_EQ(iomessage(5), "File access denied");
  EXPECT_EQ(iomessage(100), "Read beyond end of file");
  EXPECT_EQ(iomessage(101), "Disk full");
  EXPECT_EQ(iomessage(106), "Invalid numeric input");
  EXPECT_EQ(iomessage(32), "I/O error 32");
  EXPECT_EQ(iomessage(112), "I/O error 112");
}

}  // namespace
}  // namespace kvalmark
