/*
 * Checks the exact bytes that writeplayer and writeheader send to a file, padding and CRLF
 * included. Each player case goes through line_of, which puts the player in the table, has
 * writeplayer format that entry into out.txt, and reads the file back for comparison. The writer
 * holds text in a buffer, so a file has to be closed before its whole content can be compared.
 */
#include "resultfile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playertable.hpp"
#include "test_support.hpp"

namespace kvalmark {
namespace {

std::string line_of(const playertype& player) {
  testing::working_directory dir;
  iostatus status;
  {
    // The inner block destroys the writer before the status is checked, while dir and status,
    // declared earlier, still exist.
    text_writer file(system_fileops(), status);
    file.create("out.txt");
    // writeplayer takes an index, so the player must be in the table first; each call overwrites
    // slot 1.
    storeplayer(1, playertype(player));
    writeplayer(file, 1);
    file.close();
  }
  // A failure here does not end the function, so the text is still read and compared.
  EXPECT_FALSE(status.pending());
  return testing::read_file("out.txt");
}

struct column_case {
  const char* what;
  playertype player;
  std::string line;
};

TEST(WritePlayer, Columns) {
  const std::string n24(24, 'n'), n29(29, 'n'), n30(30, 'n'), n40(40, 'n'), n64(64, 'n'),
      n65(65, 'n');
  const std::string widest = "-2147483648 (-68719476736 : 2147483647)\r\n";
  // The name is preceded by as many spaces as it has bytes, but at least 24. The rating is
  // right-aligned in what the name leaves of 33 columns: "Player B" leaves 25, hence 21 spaces and
  // four digits. A 30-byte name leaves 3 and a 40-byte name -7, so the rating follows unpadded.
  // The change is rounded with ties to even, and a negative value rounded to zero keeps its minus.
  const std::vector<column_case> cases = {
      {"the worked line",
       {'-', "Player B", 2229, -2.5, 4},
       std::string(24, ' ') + "Player B" + std::string(21, ' ') + "2229 (-2 : 4)\r\n"},
      {"an empty name",
       {'+', "", 1500, 0, 0},
       std::string(24, ' ') + std::string(29, ' ') + "1500 (+0 : 0)\r\n"},
      {"a name of 24 bytes",
       {'+', n24, 1500, 0, 0},
       std::string(24, ' ') + n24 + std::string(5, ' ') + "1500 (+0 : 0)\r\n"},
      {"a name of 29 bytes fills the field",
       {'+', n29, 1500, 0, 0},
       std::string(29, ' ') + n29 + "1500 (+0 : 0)\r\n"},
      {"a name of 30 bytes overflows it",
       {'+', n30, 1850, 0, 0},
       std::string(30, ' ') + n30 + "1850 (+0 : 0)\r\n"},
      {"a name of 40 bytes: negative width",
       {'+', n40, 1500, 0, 0},
       std::string(40, ' ') + n40 + "1500 (+0 : 0)\r\n"},
      {"a negative rating counts its sign",
       {'-', "ab", -5, -31, 1},
       std::string(24, ' ') + "ab" + std::string(29, ' ') + "-5 (-31 : 1)\r\n"},
      {"an 11-character rating",
       {'+', "ab", -2147483647 - 1, 0, 0},
       std::string(24, ' ') + "ab" + std::string(20, ' ') + "-2147483648 (+0 : 0)\r\n"},
      {"-0.5 prints -0",
       {'-', "P", 2205, -0.5, 3},
       std::string(24, ' ') + "P" + std::string(28, ' ') + "2205 (-0 : 3)\r\n"},
      {"0.5 prints +0",
       {'+', "P", 2205, 0.5, 1},
       std::string(24, ' ') + "P" + std::string(28, ' ') + "2205 (+0 : 1)\r\n"},
      {"2.5 prints +2",
       {'+', "P", 2202, 2.5, 1},
       std::string(24, ' ') + "P" + std::string(28, ' ') + "2202 (+2 : 1)\r\n"},
      {"3.5 prints +4",
       {'+', "P", 2204, 3.5, 1},
       std::string(24, ' ') + "P" + std::string(28, ' ') + "2204 (+4 : 1)\r\n"},
      {"-1.5 prints -2",
       {'-', "P", 2198, -1.5, 1},
       std::string(24, ' ') + "P" + std::string(28, ' ') + "2198 (-2 : 1)\r\n"},
      {"every number at its widest",
       {'-', "P", -2147483648, -68719476736.0, 2147483647},
       std::string(24, ' ') + "P" + std::string(21, ' ') + widest},
      {"a name of 64 bytes, every number at its widest",
       {'-', n64, -2147483648, -68719476736.0, 2147483647},
       std::string(64, ' ') + n64 + widest},
      {"a name of 65 bytes, every number at its widest",
       {'-', n65, -2147483648, -68719476736.0, 2147483647},
       std::string(65, ' ') + n65 + widest},
      {"a negative count of games keeps its sign",
       {'+', "P", 1500, 0, -1},
       std::string(24, ' ') + "P" + std::string(28, ' ') + "1500 (+0 : -1)\r\n"},
      {"names are written byte for byte",
       {'+', std::string("\xEF\xBB\xBFn\x00\n", 6), 1500, 0, 0},
       std::string(24, ' ') + std::string("\xEF\xBB\xBFn\x00\n", 6) + std::string(23, ' ') +
           "1500 (+0 : 0)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(line_of(c.player), c.line);
  }
}

TEST(WriteHeader, FourLinesOf56Bytes) {
  testing::working_directory dir;
  iostatus status;
  text_writer file(system_fileops(), status);
  file.create("out.txt");
  writeheader(file);
  EXPECT_EQ(testing::read_file("out.txt"), "");  // shorter than a block: still buffered
  file.close();
  // The four lines take 2 + 2 + (42 + 6 + 2) + 2 = 56 bytes.
  EXPECT_EQ(testing::read_file("out.txt"), "\r\n\r\n" + std::string(42, ' ') + "Rating\r\n\r\n");
}

}  // namespace
}  // namespace kvalmark
