/*
 * Checks what text_writer leaves in a real file and when: whole blocks of 128 bytes while it is
 * open, everything after close, and fields padded on the left. Each test works in its own
 * directory and reads the file back by name, while the writer is still open where timing matters.
 */
#include "text_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace kvalmark {
namespace {

class WriterTest : public ::testing::Test {
 protected:
  testing::working_directory dir_;
  iostatus status_;
};

TEST_F(WriterTest, FileHoldsOnlyWholeBlocksOfTheOutputUntilClosed) {
  text_writer out(system_fileops(), status_);
  out.create("out.txt");
  std::string output;
  auto write = [&](const std::string& text) {
    out.write_text(text);
    output += text;
    const std::string held = testing::read_file("out.txt");
    EXPECT_EQ(held.size() % 128, 0u);
    // What is held must be a prefix of all output so far, so lost or reordered bytes fail here.
    EXPECT_EQ(held, output.substr(0, held.size()));
  };
  write(std::string(127, 'a'));
  EXPECT_EQ(testing::read_file("out.txt").size(), 0u);
  write("b");  // fills the block
  out.pass_blocks();
  EXPECT_EQ(testing::read_file("out.txt").size(), 128u);
  write(std::string(200, 'c'));
  out.pass_blocks();
  // 128 + 200 = 328 bytes are written; two blocks make 256 and the other 72 wait.
  EXPECT_EQ(testing::read_file("out.txt").size(), 256u);
  for (int i = 0; i < 600; ++i) write(std::string(199, static_cast<char>('d' + i % 20)));
  // No pass_blocks call comes before this, so the growth is from write_text alone.
  EXPECT_GT(testing::read_file("out.txt").size(), 256u);  // large pieces on their own
  out.end_line();
  output += "\r\n";
  out.close();
  EXPECT_FALSE(status_.pending());
  EXPECT_EQ(testing::read_file("out.txt"), output);
}

TEST_F(WriterTest, FieldWidths) {
  text_writer out(system_fileops(), status_);
  out.create("out.txt");
  out.write_text("ab", 5);    // padded
  out.write_text("abc", 3);   // exact: no blank
  out.write_text("abcd", 2);  // wider than the field: never cut
  out.write_text("", 3);      // the empty text: blanks alone
  out.write_text("z", -7);    // negative width: the text alone
  out.write_integer(-5, 4);   // the sign counts
  out.write_integer(0);
  out.write_integer(-2147483648LL, 0);
  out.write_text("", 300);  // wider than a block
  out.close();
  EXPECT_EQ(testing::read_file("out.txt"),
            "   ab"
            "abc"
            "abcd"
            "   "
            "z"
            "  -5"
            "0"
            "-2147483648" +
                std::string(300, ' '));
}

TEST_F(WriterTest, DestroyingAnOpenWriterDiscardsItsBuffer) {
  {
    text_writer out(system_fileops(), status_);
    out.create("out.txt");
    out.write_text(std::string(130, 'a'));
  }
  // Of the 130 bytes one block has reached the file; the last 2 go with the writer.
  EXPECT_EQ(testing::read_file("out.txt"), std::string(128, 'a'));
}

}  // namespace
}  // namespace kvalmark
