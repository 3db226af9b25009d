#include "text_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faulty_fileops.hpp"
#include "test_support.hpp"

namespace kvalmark {
namespace {

using testing::write_file;

class ReaderTest : public ::testing::Test {
 protected:
  text_reader& open(std::string_view bytes) {
    write_file("in.txt", bytes);
    reader_.open("in.txt");
    EXPECT_FALSE(status_.pending());
    return reader_;
  }

  testing::working_directory dir_;
  iostatus status_;
  text_reader reader_{system_fileops(), status_};
};

struct number_case {
  const char* text;
  std::int32_t value;
  bool valid;
};

TEST_F(ReaderTest, NumberTokens) {
  const std::vector<number_case> cases = {
      {"1850", 1850, true},
      {"+12", 12, true},
      {"-12", -12, true},
      {"007", 7, true},
      {"2147483647", 2147483647, true},
      {"-2147483648", -2147483647 - 1, true},
      {"2147483648", 0, false},
      {"-2147483649", 0, false},
      {"$FF", 255, true},
      {"$ff", 255, true},
      {"$FFFFFFFF", -1, true},
      {"$80000000", -2147483647 - 1, true},
      {"$000000001", 1, true},
      {"$100000000", 0, false},
      {"$7D0", 2000, true},
      {"$7D0Z", 0, false},  // junk after the digits
      {"$12G", 0, false},
      {"4095", 4095, true},
      {"4096", 4096, true},
      {"9999", 9999, true},
      {"$", 0, false},
      {"+", 0, false},
      {"-$1", 0, false},
      {"+-5", 0, false},
      {"-+5", 0, false},
      {"--5", 0, false},
      {"$+1", 0, false},
      {"$-1", 0, false},
      {"-0", 0, true},
      {"+0", 0, true},
      {"+$1", 0, false},
      {"0x10", 0, false},
      {"12a", 0, false},
      {"1850,", 0, false},
      {"18.5", 0, false},
      {"\xA0"
       "12",
       0, false},     // bytes from 128 up are not white space
      {"", 0, true},  // the end of data reads as 0
      {" \t\r\n\r\n  42", 42, true},
      {"42\x1A"
       "99",
       42, true},  // Ctrl-Z ends the token and the data
      {"\x1A"
       "42",
       0, true},
      {"\x01\x1F"
       "5",
       5, true},  // control characters are white space
      // 32 characters, the last digit in place 32, read whole; a 33rd is cut
      {"00000000000000000000000000001850", 1850, true},
      {"000000000000000000000000000018507", 1850, true},
      {"-0000000000000000000000000000185", -185, true},
      {"$0000000000000000000000000000FFF", 4095, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("token '") + c.text + "'");
    testing::working_directory dir;
    iostatus status;
    text_reader reader(system_fileops(), status);
    write_file("n.txt", c.text);
    reader.open("n.txt");
    const auto value = reader.read_number();
    EXPECT_EQ(!status.take(), c.valid);
    if (c.valid) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(ReaderTest, LongTokenIsCutAfter32CharactersAndTheRestStaysUnread) {
  auto& in = open(std::string(32, '0') + "7 8");
  EXPECT_EQ(in.read_number(), 0);
  EXPECT_EQ(in.read_number(), 7);
  EXPECT_EQ(in.read_number(), 8);
  EXPECT_FALSE(status_.pending());
}

TEST_F(ReaderTest, NumberLeavesTheEndingWhiteSpaceUnread) {
  auto& in = open("12\r\nname");
  EXPECT_EQ(in.read_number(), 12);
  EXPECT_EQ(in.read_char(), '\r');
}

TEST_F(ReaderTest, ReadLineStopsAtCrAndKeepsLoneLf) {
  auto& in = open("  a\nb  \r\nnext");
  std::string text;
  in.read_line(text);
  EXPECT_EQ(text, "  a\nb  ");
  EXPECT_EQ(in.read_char(), '\r');  // the CR stays unread
  in.read_line(text);
  EXPECT_EQ(text,
            "\n"
            "next");
}

TEST_F(ReaderTest, ReadLineAcrossManyBuffersAndAtTheEnd) {
  const std::string big(300000, 'n');
  auto& in = open(big +
                  "\x1A"
                  "tail");
  std::string text;
  in.read_line(text);
  EXPECT_EQ(text, big);
  in.read_line(text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(in.seek_end());
}

TEST_F(ReaderTest, SkipLineConsumesCrLfOrLoneCr) {
  auto& in = open("a b\r\nc\rd\n\re");
  in.skip_line();
  EXPECT_EQ(in.read_char(), 'c');
  in.skip_line();
  EXPECT_EQ(in.read_char(), 'd');
  in.skip_line();  // the lone LF is no line end; the CR after it is
  EXPECT_EQ(in.read_char(), 'e');
  in.skip_line();
  EXPECT_EQ(in.read_char(), '\x1A');
}

TEST_F(ReaderTest, SkipLineStopsAtCtrlZ) {
  auto& in = open("abc\x1A\r\nxyz");
  in.skip_line();
  EXPECT_TRUE(in.seek_end());
  EXPECT_EQ(in.read_char(), '\x1A');
}

TEST_F(ReaderTest, SeekEndSkipsWhiteSpaceAndSeesCtrlZAsTheEnd) {
  {
    auto& in = open(" \t\r\n\n\r x");
    EXPECT_FALSE(in.seek_end());
    EXPECT_EQ(in.read_char(), 'x');
    EXPECT_TRUE(in.seek_end());
  }
  {
    testing::working_directory dir;
    iostatus status;
    text_reader reader(system_fileops(), status);
    write_file("z.txt",
               "  \r\n\x1A"
               "x");
    reader.open("z.txt");
    EXPECT_TRUE(reader.seek_end());
    EXPECT_EQ(reader.read_char(), '\x1A');
    EXPECT_EQ(reader.read_char(), '\x1A');  // consumes nothing at the end
  }
}

TEST_F(ReaderTest, LinesAreCountedByCrOnly) {
  auto& in = open("a\r\nb\rc\nd\r\n7 x");
  EXPECT_EQ(in.line(), 1);
  in.skip_line();
  in.skip_line();
  EXPECT_EQ(in.line(), 3);
  in.skip_line();  // "c\nd" is one line
  EXPECT_EQ(in.line(), 4);
  EXPECT_EQ(in.read_number(), 7);
  EXPECT_EQ(in.line(), 4);
}

// What a reader reports after each read: the value, the failure recorded,
// the line and the character that follows.
// A reader of `name` whose reads bring at most `piece` bytes each.
struct reader_in_pieces {
  reader_in_pieces(const char* name, std::size_t piece, scan_width width = widest_scan_width())
      : reader(ops, status, width) {
    ops.limit_reads(piece);
    reader.open(name);
  }
  testing::faulty_fileops ops;
  iostatus status;
  text_reader reader;
};

struct number_line_read {
  std::int32_t value;
  int code;
  std::int64_t line;
  char next;
  bool operator==(const number_line_read&) const = default;
};

// Reads n.txt to its end, a number and its line skip at a time.
std::vector<number_line_read> read_number_lines(std::size_t piece, bool in_one_pass) {
  reader_in_pieces in("n.txt", piece);
  text_reader& reader = in.reader;
  iostatus& status = in.status;
  std::vector<number_line_read> reads;
  while (!reader.seek_end()) {
    std::int32_t value = 0;
    if (in_one_pass) {
      value = reader.read_number_and_skip_line();
    } else {
      value = reader.read_number();
      reader.skip_line();
    }
    const int code = status.take().code;
    reads.push_back({value, code, reader.line(), reader.read_char()});
  }
  return reads;
}

// The one-pass path gives what the two reads give, wherever the buffer ends.
TEST_F(ReaderTest, NumberAndLineSkipInOnePassReadAsTheTwoReads) {
  std::string bytes;
  for (const char* line :
       {"1500",
        "1500 Opponent name",
        "7 x",
        " 4096",  // each line after the first begins with the character read after a number
        " 9999 Opponent",
        " 5000\tend",
        "1234567\tend",
        "12345678 y",
        "123456789",
        "$7D0Z",
        "$12G rest",
        "2147483648",
        "0000000000001",
        "1500x",
        "1500,5",
        "+1500",
        "-1500 z",
        "$5dc",
        "15 00",
        "1500\n\nmore",
        "",
        "   42",
        "1500 a long rest of the line, longer than sixteen bytes"}) {
    bytes += line;
    bytes += "\r\n";
  }
  bytes += "99\r";    // a lone CR, then more
  bytes += "1500\n";  // a lone LF ends no line
  bytes +=
      "31\x1A"
      "42";
  write_file("n.txt", bytes);
  const auto expected = read_number_lines(1 << 20, false);
  ASSERT_GT(expected.size(), 18u);
  for (std::size_t piece : {1u, 2u, 3u, 5u, 7u, 8u, 9u, 13u, 16u, 17u, 31u, 1u << 20}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    EXPECT_EQ(read_number_lines(piece, false), expected);
    EXPECT_EQ(read_number_lines(piece, true), expected);
  }
}

// What a reader reports for each record's end: the line after the end mark,
// the number after it and its failure, its line, and the line reached.
struct record_end_read {
  std::string text;
  std::int32_t value;
  int code;
  std::int64_t number_line;
  std::int64_t line;
  bool operator==(const record_end_read&) const = default;
};

// Reads r.txt to its end: at each "#" the general calls (or first the
// record end in the buffer, at most `longest` bytes of text), any other line skipped.
std::vector<record_end_read> read_record_ends(std::size_t piece, bool in_buffer,
                                              std::size_t longest = 1000,
                                              int* read_in_buffer = nullptr) {
  reader_in_pieces in("r.txt", piece);
  text_reader& reader = in.reader;
  iostatus& status = in.status;
  std::vector<record_end_read> reads;
  while (!reader.seek_end()) {
    std::string_view text;
    std::int32_t value = 0;
    if (in_buffer && reader.read_record_end_in_buffer('#', longest, text, value)) {
      reads.push_back({std::string(text), value, 0, reader.number_line(), reader.line()});
      if (read_in_buffer) ++*read_in_buffer;
      continue;
    }
    if (reader.read_char() != '#') {
      reader.skip_line();
      continue;
    }
    std::string line;
    if (reader.seek_end()) break;
    reader.read_line(line);
    reader.skip_line();
    value = reader.read_number_and_skip_line();
    reads.push_back({line, value, status.take().code, reader.number_line(), reader.line()});
  }
  return reads;
}

// The record end in the buffer reads what the general calls read, wherever the
// buffer ends, and leaves every other form to them.
TEST_F(ReaderTest, RecordEndInBufferReadsAsTheGeneralCalls) {
  std::string bytes;
  for (const char* record :
       {"#\r\nPlayer 2\r\n1000\r\n", "#\r\nP\r\n1000 rest\n\r\n", "#\r\nLone CR\r1000\r\n",
        "#\rName after a lone CR\r\n1000\r\n", "#\r\n\r\nBlank line before\r\n1000\r\n",
        "# Text after\r\n1000\r\n", "#\r\n Blank first\r\n1000\r\n", "#\nLF only\n1000\n\r\n",
        "#\r\nRating on a later line\r\n\r\n1000\r\n", "#\r\nHex\r\n$3e8\r\n",
        "#\r\nToo big\r\n2147483648\r\n", "#\r\nUnusual\r\n12345678\r\n",
        "#\r\nRated 4096\r\n4096\r\n", "#\r\nRated 9999\r\n9999 points\r\n",
        "#\r\nJunk after hex\r\n$7D0Z\r\n", "#\r\nAn opponent's line\r\n1 1500\r\n",
        "1 1500 a game\r\n",
        "#\r\nA name longer than the longest the caller takes, by far\r\n1500\r\n",
        "#\r\nLast\r\n1500\r\n\x1A#\r\nHidden\r\n1500\r\n"}) {
    bytes += record;
  }
  write_file("r.txt", bytes);
  const auto expected = read_record_ends(1 << 20, false);
  ASSERT_EQ(expected.size(), 17u);
  int read_in_buffer = 0;
  read_record_ends(1 << 20, true, 20, &read_in_buffer);
  // The first three, those rated 4096 and 9999, and the game line read as a rating.
  EXPECT_EQ(read_in_buffer, 6);
  for (std::size_t piece : {1u, 2u, 3u, 5u, 8u, 17u, 31u, 64u, 1u << 20}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    EXPECT_EQ(read_record_ends(piece, false), expected);
    EXPECT_EQ(read_record_ends(piece, true), expected);
    EXPECT_EQ(read_record_ends(piece, true, 20), expected);
  }
}
// What a reader reports for each line of marked numbers: its mark, the
// value and failure, and the line reached after it.
struct marked_read {
  char mark;
  std::int32_t value;
  int code;
  std::int64_t line;
  bool operator==(const marked_read&) const = default;
};

// Reads m.txt to its end the general way, or in batches of `batch` lines
// with the general way for each line a batch stops at.
std::vector<marked_read> read_marked_lines(std::size_t piece, std::size_t batch,
                                           scan_width width = widest_scan_width()) {
  reader_in_pieces in("m.txt", piece, width);
  text_reader& reader = in.reader;
  iostatus& status = in.status;
  text_reader::char_set marks{};
  marks['1'] = marks['x'] = marks['0'] = true;
  std::vector<text_reader::marked_number> lines(batch);
  std::vector<marked_read> reads;
  for (;;) {
    const std::size_t n = reader.read_marked_numbers(marks, lines);
    for (std::size_t i = 0; i < n; ++i) {
      reads.push_back({lines[i].mark, lines[i].number, 0,
                       reader.line() - static_cast<std::int64_t>(n - 1 - i)});
    }
    if (n == batch && n > 0) continue;
    if (reader.seek_end()) return reads;
    const char mark = reader.read_char();
    const std::int32_t value = marks[static_cast<unsigned char>(mark)] ? reader.read_number() : 0;
    reader.skip_line();
    reads.push_back({mark, value, status.take().code, reader.line()});
  }
}

// The batches read what the general calls read, wherever the buffer ends,
// in every scan width; the lines three times, each time a byte further on
// against the blocks.
TEST_F(ReaderTest, MarkedNumbersReadAsTheGeneralCalls) {
  std::string bytes;
  for (const char* shift : {"", " ", "  "})
    for (const char* line : {shift,
                             "1 1500 Opponent name",
                             "x 937",
                             "0 1234567\tend",
                             "1 12345678 y",
                             "x1500 no blank",
                             "0  1500 two blanks",
                             "1 $5dc",
                             "0 $7D0Z",
                             "x $12G name",
                             "1 4096",
                             "0 9999 Opponent name",
                             "x 5000",
                             "x -5",
                             "# after the games",
                             "Player 2",
                             "1000",
                             "1 2147483648",
                             "0 1500x",
                             "1 42",
                             "x\r\n900 on the next line",
                             "1 7\n lone LF",
                             "x 99\r0 98\r1 97",  // lone CRs among whole blocks
                             "0 15 00",
                             "1 1100 a long rest of the line, longer than sixteen bytes",
                             " 1 1500",
                             "2 1500",
                             "1 1500"}) {
      bytes += line;
      bytes += "\r\n";
    }
  bytes += "x 99\r0 98\r";  // lone CRs where the blocks end
  bytes +=
      "1 31\x1A"
      "1 42";
  write_file("m.txt", bytes);
  const auto expected = read_marked_lines(1 << 20, 0);
  ASSERT_GT(expected.size(), 20u);
  for (const scan_width width : available_scan_widths()) {
    for (std::size_t piece : {1u, 7u, 8u, 17u, 19u, 31u, 64u, 100u, 200u, 1u << 20}) {
      for (std::size_t batch : {1u, 3u, 64u}) {
        SCOPED_TRACE("width " + std::to_string(static_cast<int>(width)) + ", pieces of " +
                     std::to_string(piece) + ", batches of " + std::to_string(batch));
        EXPECT_EQ(read_marked_lines(piece, batch, width), expected);
      }
    }
  }
}

}  // namespace
}  // namespace kvalmark
