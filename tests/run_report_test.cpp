// What a run tells its caller besides the result file: the name of the file
// that failed, the warnings for the format's traps, and whether the rating
// file's lines end in LF only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "calculation.hpp"
#include "forwarding_fileops.hpp"
#include "ioerror.hpp"
#include "playertable.hpp"
#include "test_support.hpp"
#include "text_reader.hpp"

namespace kvalmark {
namespace {

using testing::crlf_lines;
using testing::read_file;
using testing::write_file;
using kind = run_warning::kind;

// The part of a run_warning the tests compare, kept as plain values so that a whole list can be
// checked with one EXPECT_EQ. An expectation written as {kind, 3} leaves source_line at 0, so it
// also demands that the warning named no second line.
struct told {
  kind what;
  std::int64_t line;
  std::int64_t source_line = 0;
  bool operator==(const told&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// told. Without it a failed comparison would show raw bytes.
void PrintTo(const told& t, std::ostream* os) {
  *os << "{kind " << static_cast<int>(t.what) << ", line " << t.line << ", from " << t.source_line
      << "}";
}

class collector final : public run_listener {
 public:
  // Appends in call order, so comparing the lists also checks the order in which the run gives its
  // warnings.
  void warning(const run_warning& w) override { all.push_back({w.what, w.line, w.source_line}); }
  std::vector<told> all;
};

// The run's outcome on one rating file: its warnings, and its error if any.
struct outcome {
  std::vector<told> warnings;
  // Filled by calculate through a reference, so what was set before an error is still there to
  // check after it.
  run_summary summary;
  int code = 0;  // 0: the run succeeded
  std::int64_t line = 0;
  std::string file;
};

// Writes the input under a relative name and runs on it, so the caller must have a
// working_directory alive. An I/O error comes back as fields of the outcome instead of ending the
// test.
outcome run_on(const std::string& name, std::string_view bytes) {
  write_file(name, bytes);
  outcome result;
  collector warnings;
  // The summary and the collector live outside the lambda, so whatever they received before an
  // error survives it.
  const auto error = testing::io_error_of([&] { calculate(result.summary, &warnings); });
  result.code = error.code;
  result.line = error.line;
  result.file = error.file;
  result.warnings = warnings.all;
  return result;
}

// Here line is where the error is expected, not a warning's line; it is 0 when the run succeeds.
struct warning_case {
  const char* what;
  std::string input;
  std::vector<told> warnings;
  int code;  // 0 when the run succeeds
  std::int64_t line;
};

TEST(RunWarnings, EachTrapIsToldWithItsLineAndTheRunGoesOnAsBefore) {
  const std::vector<warning_case> cases = {
      {"a well-formed file",
       crlf_lines({"A", "1500", "1 1400 B", "x 1500", "#", "B", "1400", "#"}),
       {},
       0,
       0},
      {"a game line without its number",
       crlf_lines({"A", "1500", "1", "", "1400 B", "0 1500", "#"}),
       {{kind::game_without_rating, 3, 5}},
       0,
       0},
      {"the number taken from a # line fails after the warning",
       crlf_lines({"A", "1500", "1", "#"}),
       {{kind::game_without_rating, 3, 4}},
       106,
       4},
      {"a game line whose number the end of data cuts", crlf_lines({"A", "1500", "1"}), {}, 100, 4},
      {"a number on the game line after a vertical tab",
       crlf_lines({"A", "1500", "1\v1400", "#"}),
       {},
       0,
       0},
      {"text after #",
       crlf_lines({"A", "1500", "# B", "1400", "#"}),
       {{kind::text_after_hash, 3}},
       0,
       0},
      {"# followed by a lone LF",
       "A\r\n1500\r\n#\nB\r\n1400\r\n#\r\n",
       {{kind::text_after_hash, 3}},
       0,
       0},
      {"blanks after # and the name on the next line",
       crlf_lines({"A", "1500", "#  \t", "B", "1400", "#"}),
       {},
       0,
       0},
      {"data after a Ctrl-Z",
       crlf_lines({"A", "1500", "#", ""}) + "\x1A" + crlf_lines({"B", "1400", "#"}),
       {{kind::data_after_ctrl_z, 5}},
       0,
       0},
      {"a Ctrl-Z inside a player",
       crlf_lines({"A", "1500", "1 1400"}) + "\x1A#\r\n",
       {{kind::data_after_ctrl_z, 4}},
       100,
       4},
      {"a closing Ctrl-Z with white space and padding after it",
       crlf_lines({"A", "1500", "#"}) + "\x1A\r\n\x1A\x1A",
       {},
       0,
       0},
      {"a closing Ctrl-Z alone", crlf_lines({"A", "1500", "#"}) + "\x1A", {}, 0, 0},
      {"a byte-order mark",
       "\xEF\xBB\xBF" + crlf_lines({"A", "1500", "#"}),
       {{kind::byte_order_mark, 1}},
       0,
       0},
      {"a byte-order mark later in the name",
       crlf_lines({"A \xEF\xBB\xBF", "1500", "#"}),
       {},
       0,
       0},
      {"all at once",
       "\xEF\xBB\xBF" + crlf_lines({"A", "1500", "0", "1400", "# B", "1400", "#"}) + "\x1Ax",
       {{kind::byte_order_mark, 1},
        {kind::game_without_rating, 3, 4},
        {kind::text_after_hash, 5},
        {kind::data_after_ctrl_z, 8}},
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One directory per case, so that no result file of an earlier case can be read by mistake.
    testing::working_directory dir;
    const outcome got = run_on("RATING.TXT", c.input);
    EXPECT_EQ(got.warnings, c.warnings);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.line, c.line);
    if (c.code == 0) {
      // The same bytes give the same result file whether anyone listens.
      const std::string heard = read_file("RESULTAT.TXT");
      // Runs on the same RATING.TXT without a listener and writes RESULTAT.TXT again, which is why
      // the first result was read before this call.
      calculate();
      EXPECT_EQ(read_file("RESULTAT.TXT"), heard);
    }
  }
}

// Two players too many must give a single warning, not one for each dropped player. The line
// number and the names cut off below are written out for a capacity of 100000 and have to change
// with it.
TEST(RunWarnings, PlayersBeyondTheCapacityAreToldAtTheFirstDroppedName) {
  testing::working_directory dir;
  std::string input;
  for (int i = 0; i < player_capacity + 2; ++i) {
    input += "p" + std::to_string(i) + "\r\n1000\r\n#\r\n";
  }
  const outcome got = run_on("RATING.TXT", input);
  EXPECT_EQ(got.code, 0);
  // Only the players kept are counted, not the names read.
  EXPECT_EQ(got.summary.players, player_capacity);
  // Three lines a player: the 100001st name stands on line 300001.
  EXPECT_EQ(got.warnings, (std::vector<told>{{kind::players_beyond_capacity, 300001}}));

  // Names start at p0, so p100000 and p100001 are the two beyond the capacity. Their records are
  // 18 bytes each, and cutting 36 bytes leaves exactly the last player that fits.
  input.resize(input.size() - std::string("p100001\r\n1000\r\n#\r\n").size() -
               std::string("p100000\r\n1000\r\n#\r\n").size());
  EXPECT_EQ(run_on("RATING.TXT", input).warnings, std::vector<told>{}) << "exactly the capacity";
}

// Each input ends too early and fails with 100, so the flag is checked on a summary that an error
// cut short. The row with 200000 letters puts its first CR far behind the first LF, so an answer
// taken from the start of the file alone would be wrong.
TEST(RunReport, LfOnlyLineEndsAreToldWhenTheRunFails) {
  struct lf_case {
    const char* what;
    std::string input;
    bool lf_only;
  };
  const std::vector<lf_case> cases = {
      {"LF line ends", "A\n1500\n1 1400\n#\n", true},
      {"LF line ends after a Ctrl-Z only", crlf_lines({"A", "1500"}) + "\x1A\n", false},
      {"CR LF line ends", crlf_lines({"A", "1500"}), false},
      {"lone CR line ends", "A\r1500\r", false},
      {"a CR only in a later buffer", "A\n" + std::string(200000, 'n') + "\r\n1500\r\n", false},
      {"no line end at all", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::working_directory dir;
    const outcome got = run_on("RATING.TXT", c.input);
    EXPECT_EQ(got.code, 100);
    EXPECT_EQ(got.summary.lf_line_ends_only, c.lf_only);
  }
}

TEST(RunReport, ErrorsNameTheFileAsItWasFound) {
  testing::working_directory dir;
  // The rating "15OO" has letters in place of its zeros, so the run fails, and the error must
  // carry the lower-case name that is on the disk.
  EXPECT_EQ(run_on("rating.txt", crlf_lines({"A", "1500", "1 15OO", "#"})).file, "rating.txt");
  const outcome got = run_on("rating.txt", crlf_lines({"A", "1500", "#"}));
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.summary.rating_file, "rating.txt");
  EXPECT_EQ(got.summary.result_file, "RESULTAT.TXT");

  testing::working_directory empty;
  // Only other.txt exists here, so there is no found name to report and the error gives the
  // upper-case default.
  const outcome missing = run_on("other.txt", "");
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.file, "RATING.TXT");
  EXPECT_FALSE(missing.summary.lf_line_ends_only);
}

// ---- what the reader notes on its way ------------------------------------

// Reads the whole data the way the run does: lines and line skips.
void read_all(text_reader& reader) {
  // The text is thrown away; what counts is the notes the reader has made by the end.
  std::string line;
  while (!reader.seek_end()) {
    reader.read_line(line);
    reader.skip_line();
  }
}

// A reader that has read `bytes` to their end, line by line.
// The real file layer, its reads cut to at most `piece` bytes.
class piecewise_fileops final : public testing::forwarding_fileops {
 public:
  explicit piecewise_fileops(std::size_t piece) : piece_(piece) {}
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    // A short read is not the end of the data, and a small piece makes sure the reader meets many
    // of them. With a piece of 1 each byte arrives alone.
    return real().read(file, buffer, std::min(size, piece_), got);
  }

 private:
  std::size_t piece_;
};

// Members are built in the order declared, and that order matters: the directory must exist before
// in.txt is written, and the reader is handed ops and status, so both come before it. Destruction
// runs backwards, so the directory goes last.
struct read_through {
  explicit read_through(const std::string& bytes, std::size_t piece = SIZE_MAX) : ops(piece) {
    write_file("in.txt", bytes);
    reader.open("in.txt");
    read_all(reader);
  }
  testing::working_directory dir;
  iostatus status;
  piecewise_fileops ops;
  text_reader reader{ops, status};
};

TEST(ReaderNotes, LfOnlyLineEndsAsFarAsTheDataWasRead) {
  struct lf_case {
    const char* what;
    std::string bytes;
    bool lf_only;
  };
  // An LF counts wherever it stands, a single CR turns the answer to false, and bytes after the
  // Ctrl-Z count for neither.
  const std::vector<lf_case> cases = {
      {"LF line ends", "a\nb\n", true},
      {"an LF inside a line", "a\nb", true},
      {"CR LF line ends", "a\r\nb\r\n", false},
      {"one CR at the very end", "a\nb\nc\r", false},
      {"a CR in a later buffer", "a\n" + std::string(200000, 'x') + "\r", false},
      {"an LF in a later buffer", "a" + std::string(200000, 'x') + "\n", true},
      {"a CR after the Ctrl-Z", "a\nb\x1A\r\n", true},
      {"an LF after the Ctrl-Z", "a b\x1A\n", false},
      {"no line end", "a b", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const read_through notes(c.bytes);
    // A failed read would leave the flag describing only part of the data.
    EXPECT_FALSE(notes.status.pending());
    EXPECT_EQ(notes.reader.lf_line_ends_only(), c.lf_only);
  }
}

TEST(ReaderNotes, LfOnlyIsSettledByTheFirstCrReadNotByOneStillUnread) {
  testing::working_directory dir;
  iostatus status;
  text_reader reader(system_fileops(), status);
  write_file("in.txt", "a\nb " + std::string(200000, 'x') + "\r\n");
  reader.open("in.txt");
  EXPECT_EQ(reader.read_char(), 'a');
  // Only 'a' has been taken, yet the LF behind it already counts, because the flag follows the
  // bytes fetched from the file. The CR at offset 200004 has not been fetched yet.
  EXPECT_TRUE(reader.lf_line_ends_only());
  read_all(reader);
  EXPECT_FALSE(reader.lf_line_ends_only());
  reader.close();
  write_file("in.txt", "a\nb\n");  // a reopened reader starts afresh
  reader.open("in.txt");
  read_all(reader);
  EXPECT_TRUE(reader.lf_line_ends_only());
}

TEST(ReaderNotes, DataHiddenByACtrlZ) {
  struct ctrl_z_case {
    const char* what;
    std::string bytes;
    bool hidden;
  };
  // White space, further Ctrl-Zs and the byte 1 do not count as data. In the row with 65536 - 4
  // blanks, 3 + 65532 bytes come first, so the Ctrl-Z is byte 65536 and "b" opens the next block
  // of that size. The last two rows fix the limit: data at exactly ctrl_z_look_ahead bytes after
  // the Ctrl-Z is found, one byte further it is not.
  const std::vector<ctrl_z_case> cases = {
      {"no Ctrl-Z", "a\r\n", false},
      {"a Ctrl-Z at the end", "a\r\n\x1A", false},
      {"white space and padding after it", "a\x1A\r\n \t\x1A\x1A\x01", false},
      {"a word after it", "a\r\n\x1A\r\nb", true},
      {"a byte from 128 up after it", "a\x1A\x80", true},
      {"a second Ctrl-Z with data",
       "a\x1A\x1A"
       "b",
       true},
      {"a Ctrl-Z in a later buffer", std::string(200000, 'a') + "\x1A#", true},
      {"data in the read after the one that met the Ctrl-Z",
       "a\r\n" + std::string(65536 - 4, ' ') + "\x1A" + "b", true},
      {"data at the look ahead's last byte",
       "a\x1A" + std::string(text_reader::ctrl_z_look_ahead - 1, ' ') + "b", true},
      {"data past the look ahead", "a\x1A" + std::string(text_reader::ctrl_z_look_ahead, ' ') + "b",
       false},
  };
  // However the system cuts the reads, the answer is the same.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, SIZE_MAX}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", reads of at most " + std::to_string(piece));
      read_through notes(c.bytes, piece);
      EXPECT_EQ(notes.reader.ctrl_z_hid_data(), c.hidden);
    }
  }
}

TEST(ReaderNotes, ANumberAskedForAtTheEndOfData) {
  testing::working_directory dir;
  iostatus status;
  text_reader reader(system_fileops(), status);
  write_file("in.txt", "7\r\n0\r\n \t\r\n");
  reader.open("in.txt");
  EXPECT_EQ(reader.read_number(), 7);
  EXPECT_EQ(reader.read_number(), 0);
  EXPECT_FALSE(reader.number_met_end()) << "a token 0 is no end";
  EXPECT_EQ(reader.read_number(), 0);
  EXPECT_TRUE(reader.number_met_end());
  EXPECT_EQ(reader.line(), 4);
}

TEST(IoError, OnlyTheGenericMessageLeavesRoomForTheSystemsWords) {
  // The runs above end with 2, 100 and 106, so those are among the codes with a text of their own.
  for (int code : {2, 3, 4, 5, 100, 101, 106}) EXPECT_TRUE(has_own_message(code)) << code;
  for (int code : {0, 6, 29, 30, 31, 32, 112, 223}) EXPECT_FALSE(has_own_message(code)) << code;
}

}  // namespace
}  // namespace kvalmark
