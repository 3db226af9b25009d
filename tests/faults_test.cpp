// A failure at every file step of the run: the error raised, what the result
// file holds afterwards, both files released, and the next run succeeding.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "calculation.hpp"
#include "faulty_fileops.hpp"
#include "ioerror.hpp"
#include "test_support.hpp"

namespace kvalmark {
namespace {

using testing::crlf_lines;
using testing::file_call;
using testing::read_file;
using testing::write_file;

// Six players: 56 header bytes and six lines, 465 bytes: three blocks and a rest.
const std::string rating_file =
    crlf_lines({"Player A", "1850", "1 1900", "#", "Player B", "1700", "#", "Player C", "1600", "#",
                "Player D", "1500", "#", "Player E", "1400", "#", "Player F", "1300", "#"});

std::string run_without_faults() {
  testing::faulty_fileops ops;
  calculate(ops);
  return read_file("RESULTAT.TXT");
}

struct fault_case {
  const char* step;
  testing::faulty_fileops::fault fault;
  std::size_t read_limit;  // bytes per read call, to aim a read
  int code;
  const char* message;
  enum { unchanged, empty, blocks } left;
  std::size_t whole_blocks;  // when `blocks`
  std::int64_t line;         // of the rating file, for a failing read
};

void PrintTo(const fault_case& c, std::ostream* os) { *os << c.step; }

// The file a failing call belongs to: the rating file is opened, read and
// closed first.
std::string failing_file(const testing::faulty_fileops::fault& fault) {
  const bool rating = fault.kind == file_call::open_read || fault.kind == file_call::read ||
                      (fault.kind == file_call::close && fault.nth == 1);
  return rating ? "RATING.TXT" : "RESULTAT.TXT";
}

class FaultTest : public ::testing::TestWithParam<fault_case> {
 protected:
  testing::working_directory dir_;
};

TEST_P(FaultTest, EveryFailingStepIsReportedAndLeavesTheFilesAsTheyShould) {
  const auto& c = GetParam();
  write_file("RATING.TXT", rating_file);
  const std::string complete = run_without_faults();
  ASSERT_EQ(complete.size(), 465u);
  write_file("RESULTAT.TXT", "old contents");

  testing::faulty_fileops ops;
  ops.limit_reads(c.read_limit);
  ops.arm(c.fault);
  try {
    calculate(ops);
    ADD_FAILURE() << "the run succeeded";
  } catch (const ioerror& error) {
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(std::string(error.what()), c.message);
    EXPECT_EQ(error.line(), c.line);
    EXPECT_EQ(error.file(), failing_file(c.fault));
  }
  EXPECT_EQ(ops.open_files(), 0u) << "a file is still held";

  const std::string left = read_file("RESULTAT.TXT");
  switch (c.left) {
    case fault_case::unchanged: EXPECT_EQ(left, "old contents"); break;
    case fault_case::empty: EXPECT_EQ(left, ""); break;
    case fault_case::blocks: EXPECT_EQ(left, complete.substr(0, 128 * c.whole_blocks)); break;
  }

  ops.disarm();
  calculate(ops);  // the same process runs normally next time
  EXPECT_EQ(read_file("RESULTAT.TXT"), complete);
  EXPECT_EQ(ops.open_files(), 0u);
}

constexpr std::size_t any = static_cast<std::size_t>(-1);

// With one byte per read call, read call n reads byte n - 1 of the file, so
// a read fault can be aimed at each kind of read: byte 0 lies in the first
// name, 10 in the first rating, 15 is the LF that ends its line, 16 the first
// game line's result character (found by the white-space skip; reading the
// character itself never needs a read call), 18 its opponent rating, 24 the
// "#", 29 the next player's name, 37 his rating.
INSTANTIATE_TEST_SUITE_P(EveryFileStep, FaultTest,
                         ::testing::Values(fault_case{"opening, no access",
                                                      {file_call::open_read, 1, {5, EACCES}},
                                                      any,
                                                      5,
                                                      "File access denied",
                                                      fault_case::unchanged,
                                                      0,
                                                      0},
                                           fault_case{"opening, no handle left",
                                                      {file_call::open_read, 1, {4, EMFILE}},
                                                      any,
                                                      4,
                                                      "Too many open files",
                                                      fault_case::unchanged,
                                                      0,
                                                      0},
                                           fault_case{"creating, read-only folder",
                                                      {file_call::open_write, 1, {5, EROFS}},
                                                      any,
                                                      5,
                                                      "File access denied",
                                                      fault_case::unchanged,
                                                      0,
                                                      0},
                                           fault_case{"creating, file busy",
                                                      {file_call::open_write, 1, {32, ETXTBSY}},
                                                      any,
                                                      32,
                                                      "I/O error 32",
                                                      fault_case::unchanged,
                                                      0,
                                                      0},
                                           fault_case{"reading the first name",
                                                      {file_call::read, 1, {30, EIO}},
                                                      1,
                                                      30,
                                                      "I/O error 30",
                                                      fault_case::empty,
                                                      0,
                                                      1},
                                           fault_case{"reading the first rating",
                                                      {file_call::read, 11, {30, EIO}},
                                                      1,
                                                      30,
                                                      "I/O error 30",
                                                      fault_case::empty,
                                                      0,
                                                      2},
                                           fault_case{"skipping the rest of a rating line",
                                                      {file_call::read, 16, {30, EIO}},
                                                      1,
                                                      30,
                                                      "I/O error 30",
                                                      fault_case::empty,
                                                      0,
                                                      3},
                                           fault_case{"skipping white space to a game line",
                                                      {file_call::read, 17, {30, EIO}},
                                                      1,
                                                      30,
                                                      "I/O error 30",
                                                      fault_case::empty,
                                                      0,
                                                      3},
                                           fault_case{"reading an opponent rating",
                                                      {file_call::read, 19, {30, EIO}},
                                                      1,
                                                      30,
                                                      "I/O error 30",
                                                      fault_case::empty,
                                                      0,
                                                      3},
                                           fault_case{"skipping white space to the closing #",
                                                      {file_call::read, 25, {30, EIO}},
                                                      1,
                                                      30,
                                                      "I/O error 30",
                                                      fault_case::empty,
                                                      0,
                                                      4},
                                           fault_case{"reading a later name",
                                                      {file_call::read, 30, {31, ENXIO}},
                                                      1,
                                                      31,
                                                      "I/O error 31",
                                                      fault_case::empty,
                                                      0,
                                                      5},
                                           fault_case{"reading a later rating",
                                                      {file_call::read, 38, {30, EIO}},
                                                      1,
                                                      30,
                                                      "I/O error 30",
                                                      fault_case::empty,
                                                      0,
                                                      6},
                                           fault_case{"the read that finds the end",
                                                      {file_call::read, 2, {30, EIO}},
                                                      any,
                                                      30,
                                                      "I/O error 30",
                                                      fault_case::empty,
                                                      0,
                                                      20},
                                           fault_case{"the first block of player lines",
                                                      {file_call::write, 1, {112, ENOSPC}},
                                                      any,
                                                      112,
                                                      "I/O error 112",
                                                      fault_case::empty,
                                                      0,
                                                      0},
                                           fault_case{"a later block of player lines",
                                                      {file_call::write, 3, {112, ENOSPC}},
                                                      any,
                                                      112,
                                                      "I/O error 112",
                                                      fault_case::blocks,
                                                      2,
                                                      0},
                                           fault_case{"a block the disk takes only in part",
                                                      {file_call::write, 2, {}, true},
                                                      any,
                                                      101,
                                                      "Disk full",
                                                      fault_case::blocks,
                                                      1,
                                                      0},
                                           fault_case{"the final flush",
                                                      {file_call::write, 4, {112, ENOSPC}},
                                                      any,
                                                      112,
                                                      "I/O error 112",
                                                      fault_case::blocks,
                                                      3,
                                                      0},
                                           fault_case{"closing the rating file",
                                                      {file_call::close, 1, {29, EIO}},
                                                      any,
                                                      29,
                                                      "I/O error 29",
                                                      fault_case::blocks,
                                                      3,
                                                      0},
                                           fault_case{"closing the result file",
                                                      {file_call::close, 2, {29, EIO}},
                                                      any,
                                                      29,
                                                      "I/O error 29",
                                                      fault_case::blocks,
                                                      4,
                                                      0}),
                         [](const ::testing::TestParamInfo<fault_case>& info) {
                           std::string name;
                           for (const char* p = info.param.step; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST(FaultSeam, NoBlockIsWrittenBeforeThePlayerLinesAndOneCallPerBlock) {
  testing::working_directory dir;
  write_file("RATING.TXT", rating_file);
  testing::faulty_fileops ops;
  // A read failure at the last read stops the run after the header went
  // into the buffer: no write call has been made by then.
  ops.arm({file_call::read, 2, {30, EIO}});
  EXPECT_THROW(calculate(ops), ioerror);
  EXPECT_EQ(ops.calls(file_call::write), 0);
  ops.disarm();
  ops.arm({file_call::open_read, 99, {}});  // counts only
  calculate(ops);
  EXPECT_EQ(ops.calls(file_call::write), 4);  // three blocks and the rest
}

}  // namespace
}  // namespace kvalmark
