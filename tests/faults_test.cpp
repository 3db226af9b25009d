// A failure at every file step of the run: the error raised, what the result
// file holds afterwards, both files released, and the next run succeeding.
// Rows aim faults at bytes of the files, and the result file after each is
// the one the writer passing each block as it fills would leave; a loop
// fails the nth call of every kind in turn.
#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "block_by_block_writer.hpp"
#include "calculation.hpp"
#include "faulty_fileops.hpp"
#include "ioerror.hpp"
#include "test_support.hpp"
#include "text_writer.hpp"

namespace kvalmark {
namespace {

using testing::crlf_lines;
using testing::file_call;
using testing::read_file;
using testing::write_file;
using fault = testing::faulty_fileops::fault;
using disk_full = testing::faulty_fileops::disk_full;

// The faults of one case: aimed calls and bytes, and the disk's room.
struct disk_faults {
  std::vector<fault> faults;
  std::int64_t room = -1;  // none when negative

  void arm(testing::faulty_fileops& ops) const {
    for (const auto& f : faults) ops.arm(f);
    if (room >= 0) ops.arm(disk_full{room});
  }
  // Only the faults a writer meets: its bytes and its disk.
  disk_faults of_writes() const {
    disk_faults writes{{}, room};
    for (const auto& f : faults) {
      if (f.kind == file_call::write) writes.faults.push_back(f);
    }
    return writes;
  }
};

// The output as the run checks it: after each of the header's five steps,
// then after each player line.
std::vector<std::string> steps_of(const std::string& output) {
  std::vector<std::string> steps = {"\r\n", "\r\n", std::string(42, ' ') + "Rating", "\r\n",
                                    "\r\n"};
  for (std::size_t at = 56; at < output.size();) {
    const std::size_t end = output.find("\r\n", at) + 2;
    steps.push_back(output.substr(at, end - at));
    at = end;
  }
  return steps;
}

// What a writer leaves after writing `steps` with a check after each, then
// closing: the file, the code raised (0 for none) and how many steps had
// passed their check when it was raised (one more than the steps at close).
struct outcome {
  std::string file;
  int code = 0;
  std::size_t steps_passed = 0;
};

std::ostream& operator<<(std::ostream& os, const outcome& o) {
  return os << "code " << o.code << " after " << o.steps_passed << " steps, " << o.file.size()
            << " bytes";
}

// Writes the steps through a Writer that meets the faults, checking after
// each step as the run does.
template <typename Writer>
outcome outcome_of(const std::vector<std::string>& steps, const disk_faults& faults,
                   const std::string& name) {
  testing::faulty_fileops ops;
  faults.arm(ops);
  iostatus status;
  outcome result;
  {
    Writer writer(ops, status);
    writer.create(name);
    status.check();
    result.code = testing::io_error_of([&] {
                    for (; result.steps_passed < steps.size(); ++result.steps_passed) {
                      writer.write_text(steps[result.steps_passed]);
                      writer.check();
                    }
                    writer.pass_blocks();
                    writer.check();
                    writer.close();
                    writer.check();
                  }).code;
  }
  result.file = read_file(name);
  return result;
}

constexpr auto block_by_block_outcome = outcome_of<testing::block_by_block_writer>;
constexpr auto gathering_outcome = outcome_of<text_writer>;

// Six players: 56 header bytes and six lines, 465 bytes: three blocks and a rest.
const std::string rating_file =
    crlf_lines({"Player A", "1850", "1 1900", "#", "Player B", "1700", "#", "Player C", "1600", "#",
                "Player D", "1500", "#", "Player E", "1400", "#", "Player F", "1300", "#"});

std::string run_without_faults() {
  testing::faulty_fileops ops;
  calculate(ops);
  return read_file("RESULTAT.TXT");
}

const std::string rating = "RATING.TXT";
const std::string result = "RESULTAT.TXT";

struct fault_case {
  const char* step;
  disk_faults faults;
  std::size_t read_limit;  // bytes per read call, to aim a read
  testing::run_error error;
  enum { unchanged, empty, blocks } left;
  std::size_t whole_blocks;  // when `blocks`
};

void PrintTo(const fault_case& c, std::ostream* os) { *os << c.step; }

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
  c.faults.arm(ops);
  const auto error = testing::run_error_of(ops);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(ops.open_files(), 0u) << "a file is still held";

  const std::string left = read_file("RESULTAT.TXT");
  switch (c.left) {
    case fault_case::unchanged: EXPECT_EQ(left, "old contents"); break;
    case fault_case::empty: EXPECT_EQ(left, ""); break;
    case fault_case::blocks: EXPECT_EQ(left, complete.substr(0, 128 * c.whole_blocks)); break;
  }
  if (!c.faults.of_writes().faults.empty() || c.faults.room >= 0) {
    // The same bytes and code as the writer passing each block as it fills.
    const outcome reference =
        block_by_block_outcome(steps_of(complete), c.faults.of_writes(), "REFERENCE.TXT");
    EXPECT_EQ(left, reference.file);
    EXPECT_EQ(error.code, reference.code);
  }

  ops.disarm();
  calculate(ops);  // the same process runs normally next time
  EXPECT_EQ(read_file("RESULTAT.TXT"), complete);
  EXPECT_EQ(ops.open_files(), 0u);
}

constexpr std::size_t any = static_cast<std::size_t>(-1);

constexpr auto at_byte = testing::faulty_fileops::aim::byte;
fault read_at(std::int64_t byte, file_error error) {
  return {file_call::read, byte, error, at_byte};
}
fault write_at(std::int64_t byte, file_error error) {
  return {file_call::write, byte, error, at_byte};
}
fault nth(file_call kind, std::int64_t n, file_error error) { return {kind, n, error}; }
constexpr auto open_read = file_call::open_read;
constexpr auto create = file_call::create;
constexpr auto close = file_call::close;
const auto end_of_file = static_cast<std::int64_t>(rating_file.size());
constexpr auto unchanged = fault_case::unchanged;
constexpr auto empty = fault_case::empty;
constexpr auto blocks = fault_case::blocks;

// With one byte per read call, a read fault can be aimed at each kind of
// read: byte 0 lies in the first name, 10 in the first rating, 15 is the LF
// that ends its line, 16 the first game line's result character (found by
// the white-space skip; reading the character itself never needs a read
// call), 18 its opponent rating, 24 the "#", 29 the next player's name, 37
// his rating. The result's player lines begin at byte 56; its blocks end at
// 128, 256 and 384, and the rest runs to 465.
// clang-format off
const std::vector<fault_case> every_file_step = {
//  step                                           faults: aimed calls and bytes, the disk's room                        bytes per read  code line file     message                 left  whole blocks
{"opening, no access",                             {{nth(open_read, 1, {5, EACCES})}},                                 any, {5,   0,  rating, "File access denied"},  unchanged, 0},
{"opening, no handle left",                        {{nth(open_read, 1, {4, EMFILE})}},                                 any, {4,   0,  rating, "Too many open files"}, unchanged, 0},
{"creating, read-only folder",                     {{nth(create, 1, {5, EROFS})}},                                     any, {5,   0,  result, "File access denied"},  unchanged, 0},
{"creating, file busy",                            {{nth(create, 1, {32, ETXTBSY})}},                                  any, {32,  0,  result, "I/O error 32"},        unchanged, 0},
{"reading the first name",                         {{read_at(0, {30, EIO})}},                                          1,   {30,  1,  rating, "I/O error 30"},        empty,     0},
{"reading the first rating",                       {{read_at(10, {30, EIO})}},                                         1,   {30,  2,  rating, "I/O error 30"},        empty,     0},
{"skipping the rest of a rating line",             {{read_at(15, {30, EIO})}},                                         1,   {30,  3,  rating, "I/O error 30"},        empty,     0},
{"skipping white space to a game line",            {{read_at(16, {30, EIO})}},                                         1,   {30,  3,  rating, "I/O error 30"},        empty,     0},
{"reading an opponent rating",                     {{read_at(18, {30, EIO})}},                                         1,   {30,  3,  rating, "I/O error 30"},        empty,     0},
{"skipping white space to the closing #",          {{read_at(24, {30, EIO})}},                                         1,   {30,  4,  rating, "I/O error 30"},        empty,     0},
{"reading a later name",                           {{read_at(29, {31, ENXIO})}},                                       1,   {31,  5,  rating, "I/O error 31"},        empty,     0},
{"reading a later rating",                         {{read_at(37, {30, EIO})}},                                         1,   {30,  6,  rating, "I/O error 30"},        empty,     0},
{"the read that finds the end",                    {{read_at(end_of_file, {30, EIO})}},                                any, {30,  20, rating, "I/O error 30"},        empty,     0},
{"the first block of player lines",                {{write_at(100, {112, ENOSPC})}},                                   any, {112, 0,  result, "I/O error 112"},       empty,     0},
{"a later block of player lines",                  {{write_at(300, {112, ENOSPC})}},                                   any, {112, 0,  result, "I/O error 112"},       blocks,    2},
{"a block the disk takes only in part",            {{}, 192},                                                          any, {101, 0,  result, "Disk full"},           blocks,    1},
{"a full disk at a block's end",                   {{}, 256},                                                          any, {112, 0,  result, "I/O error 112"},       blocks,    2},
{"the final flush",                                {{write_at(400, {112, ENOSPC})}},                                   any, {112, 0,  result, "I/O error 112"},       blocks,    3},
{"a failing block, then closing the rating file",  {{write_at(300, {29, EIO}), nth(close, 1, {31, ENXIO})}},           any, {29,  0,  result, "I/O error 29"},        blocks,    2},
{"a block taken in part, then closing the rating", {{nth(close, 1, {31, EIO})}, 200},                                  any, {101, 0,  result, "Disk full"},           blocks,    1},
{"closing the rating file",                        {{nth(close, 1, {29, EIO})}},                                       any, {29,  0,  rating, "I/O error 29"},        blocks,    3},
{"closing the result file",                        {{nth(close, 2, {29, EIO})}},                                       any, {29,  0,  result, "I/O error 29"},        blocks,    4},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EveryFileStep, FaultTest, ::testing::ValuesIn(every_file_step),
                         [](const ::testing::TestParamInfo<fault_case>& info) {
                           std::string name;
                           for (const char* p = info.param.step; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// A read that fails after an invalid number in the same step: the check
// raises the later failure, the read's.
TEST(PendingFailure, ALaterFailureReplacesAnEarlierOne) {
  testing::working_directory dir;
  // "15x0" (bytes 3 to 6) is no number; its line's skip reads byte 9.
  write_file("RATING.TXT", crlf_lines({"P", "15x0 points", "#"}));
  testing::faulty_fileops ops;
  ops.limit_reads(1);
  ops.arm(read_at(9, {30, EIO}));
  EXPECT_EQ(testing::run_error_of(ops), (testing::run_error{30, 2, rating, "I/O error 30"}));
  ops.disarm();
  // Without the read fault, the number's own failure.
  EXPECT_EQ(testing::run_error_of(ops),
            (testing::run_error{106, 2, rating, "Invalid numeric input"}));
}

TEST(FaultSeam, NoBlockIsWrittenBeforeThePlayerLinesAndTheRestInFewCalls) {
  testing::working_directory dir;
  write_file("RATING.TXT", rating_file);
  testing::faulty_fileops ops;
  // A read failure at the last read stops the run after the header went
  // into the buffer: no write call has been made by then.
  ops.arm(read_at(static_cast<std::int64_t>(rating_file.size()), {30, EIO}));
  EXPECT_THROW(calculate(ops), ioerror);
  EXPECT_EQ(ops.calls(file_call::write), 0);
  ops.disarm();
  calculate(ops);
  EXPECT_EQ(ops.calls(file_call::write), 2);  // the whole blocks, then the rest
}

// The table's memory comes through the run's layer once in a process, where
// the first player would be stored: failing, it ends the run with "Out of
// memory", both files released and the old result emptied, as a failure
// after its creation leaves it; the next run takes the memory again. It
// needs a process of its own, as ctest gives each test: in one shared with
// others the table may be made already.
TEST(FaultSeam, TheTablesMemoryFailingEndsTheRunOutOfMemory) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) {
    GTEST_SKIP() << "needs a process of its own";
  }
  testing::working_directory dir;
  write_file("RATING.TXT", rating_file);
  write_file("RESULTAT.TXT", "old contents");
  testing::faulty_fileops ops;
  ops.arm(nth(file_call::memory, 1, {}));
  EXPECT_THROW(calculate(ops), out_of_memory);
  EXPECT_EQ(ops.calls(file_call::memory), 1);
  EXPECT_EQ(ops.open_files(), 0u) << "a file is still held";
  EXPECT_EQ(read_file("RESULTAT.TXT"), "");
  ops.disarm();
  EXPECT_EQ(calculate(ops).players, 6);
  EXPECT_EQ(ops.calls(file_call::memory), 1);
  EXPECT_EQ(calculate(ops).players, 6);
  EXPECT_EQ(ops.calls(file_call::memory), 1) << "taken once in a process";
  EXPECT_EQ(read_file("RESULTAT.TXT"), run_without_faults());
}

// ---- the nth call of each kind failing in turn ----------------------------

// The files stand under names the system must look up, so that a failing
// lookup shows where the system tells case apart.
const std::string rating_on_disk = "Rating.txt";
const std::string result_on_disk = "Resultat.txt";
const file_error loop_error{31, EIO};
// What a run that the system refuses memory ends with: no I/O error, the
// system's words.
const testing::run_error out_of_memory_error{0, 0, "", "Out of memory"};

// What a run reports when the struck call fails: the call's own error, at
// line 0 but for a read or a seek, in the file the call was about. A name the
// directory could not be asked for is opened as it stands, and a truncate
// fails only on the way to reporting a full disk. Memory refused ends the
// run out of memory.
testing::run_error expected_error(const testing::faulty_fileops::struck_call& struck) {
  const auto of = [&](file_error error) {
    return testing::run_error{error.code, 0, struck.file, iomessage(error.code), error.conflict};
  };
  switch (struck.kind) {
    case file_call::resolve_name: {
      if (struck.file != rating_file_name) return {};  // created as asked
      file_handle file = no_file;
      const file_error error = system_fileops().open_read(struck.file, file);
      if (!error) system_fileops().close(file);
      return error ? of(error) : testing::run_error{};
    }
    case file_call::truncate: return of({iocode::disk_full, 0});
    case file_call::memory: return out_of_memory_error;
    default: return of(struck.error);
  }
}

struct loop_run {
  testing::run_error error;
  run_summary summary;
  std::string left;  // what the result file holds afterwards
};

// One run in a fresh directory, the nth call of `kind` failing; the result
// file held "old contents" before it.
loop_run run_failing(testing::faulty_fileops& ops, file_call kind, int n, std::int64_t room) {
  write_file(rating_on_disk, rating_file);
  write_file(result_on_disk, "old contents");
  ops.disarm();
  ops.limit_reads(16);
  if (room >= 0) ops.arm(disk_full{room});
  ops.arm(fault{kind, n, loop_error});
  loop_run run;
  try {
    run.error = testing::io_error_of([&] { calculate(run.summary, nullptr, ops); });
  } catch (const out_of_memory&) {
    run.error = out_of_memory_error;
  }
  const std::string written =
      run.summary.result_file.empty() ? result_on_disk : run.summary.result_file;
  run.left = testing::file_exists(written) ? read_file(written) : "(none)";
  return run;
}

// The first whole blocks of `complete`, or all of it.
bool whole_blocks_of(const std::string& left, const std::string& complete) {
  return left.size() <= complete.size() &&
         (left.size() % 128 == 0 || left.size() == complete.size()) &&
         complete.compare(0, left.size(), left) == 0;
}

// What a run leaves where no fault of its own ends it: the disk's outcome.
struct left_behind {
  testing::run_error error;
  std::string file;
};

void expect_struck_run(const loop_run& run, const testing::faulty_fileops::struck_call& struck,
                       const left_behind& disk, const std::string& complete, std::int64_t full_at) {
  if (struck.kind == file_call::truncate) {
    EXPECT_EQ(run.error, disk.error);
    EXPECT_EQ(run.left, complete.substr(0, full_at));  // the part it could not cut back stays
    return;
  }
  testing::run_error own = expected_error(struck);
  const bool own_failure = own.code != 0 || struck.kind == file_call::memory;
  // A write that fails in a pass of several blocks is made again block by
  // block, which a fault that does not stay lets through.
  if (struck.after_full_disk || !own_failure ||
      (struck.kind == file_call::write && run.error == disk.error)) {
    EXPECT_EQ(run.error, disk.error);
    EXPECT_EQ(run.left, disk.file);
    return;
  }
  // A read fails on the line it reads; a seek at opening, asking where the
  // first hole lies, at line 0, and one passing a hole (the end of a file is
  // one) on the line reached.
  if (struck.kind == file_call::read || struck.kind == file_call::seek) {
    EXPECT_GE(run.error.line, struck.kind == file_call::read ? 1 : 0);
    EXPECT_LE(run.error.line, 20);
    own.line = run.error.line;
  }
  EXPECT_EQ(run.error, own);
  if (struck.after_create) {
    EXPECT_TRUE(whole_blocks_of(run.left, complete)) << run.left.size() << " bytes";
  } else {
    EXPECT_EQ(run.left, "old contents");
  }
}

// As SQLite's tests fail the nth call of each kind until a run meets no
// fault: on a sound disk, and on one that fills inside the second block,
// where alone a run cuts a file back. After each run: its error, what the
// result file holds, no file held, and the next run sound. The program's
// memory is taken once in a process, at the first run that stores a player:
// it is failed first, where the process has not taken it yet, as in a
// process of the test's own, which ctest gives each test.
TEST(FaultLoop, TheNthCallOfEachKindFailsInTurnUntilARunMeetsNone) {
  std::map<file_call, int> struck_calls;
  const bool memory_untaken = ::testing::UnitTest::GetInstance()->test_to_run_count() == 1;
  if (memory_untaken) {
    testing::working_directory dir;
    testing::faulty_fileops ops;
    const loop_run run = run_failing(ops, file_call::memory, 1, -1);
    ASSERT_TRUE(ops.struck());
    ++struck_calls[file_call::memory];
    EXPECT_EQ(ops.open_files(), 0u) << "a file is still held";
    expect_struck_run(run, *ops.struck(), {}, "", 0);
  }
  std::string complete;
  {
    testing::working_directory dir;
    write_file(rating_on_disk, rating_file);
    complete = run_without_faults();  // and the next run sound
  }
  ASSERT_EQ(complete.size(), 465u);
  // The kinds a sound run makes: the files replaced whole are the club's,
  // failed in turn by its own tests.
  std::map<file_call, int> made;
  {
    testing::working_directory dir;
    testing::faulty_fileops ops;
    (void)run_failing(ops, file_call::read, 0, -1);
    for (const file_call kind : testing::every_file_call) made[kind] = ops.calls(kind);
  }
  const std::int64_t full_at = 192;
  for (const std::int64_t room : {std::int64_t{-1}, full_at}) {
    for (const file_call kind : testing::every_file_call) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(testing::name_of(kind)) + ", call " + std::to_string(n) +
                     (room < 0 ? "" : ", the disk full at 192"));
        ASSERT_LT(n, 100) << "the runs never stop meeting the fault";
        testing::working_directory dir;
        testing::faulty_fileops ops;
        const loop_run run = run_failing(ops, kind, n, room);
        const left_behind disk = room < 0
                                     ? left_behind{{}, complete}
                                     : left_behind{{101, 0, run.summary.result_file, "Disk full"},
                                                   complete.substr(0, 128)};
        EXPECT_EQ(ops.open_files(), 0u) << "a file is still held";
        if (!ops.struck()) {
          EXPECT_EQ(run.error, disk.error);
          EXPECT_EQ(run.left, disk.file);
          break;
        }
        EXPECT_EQ(ops.struck()->kind, kind);
        ++struck_calls[kind];
        expect_struck_run(run, *ops.struck(), disk, complete, full_at);
        ops.disarm();
        // The same process runs normally next time.
        EXPECT_EQ(read_file(calculate(ops).result_file), complete);
        EXPECT_EQ(ops.open_files(), 0u);
      }
    }
  }
  // Every kind a run makes was met, the identifying of the opened rating
  // file among them, and its memory where the process had not taken it.
  for (const file_call kind : testing::every_file_call) {
    if (kind == file_call::memory) {
      EXPECT_EQ(struck_calls[kind], memory_untaken ? 1 : 0);
    } else if (made[kind] > 0) {
      EXPECT_GT(struck_calls[kind], 0) << testing::name_of(kind);
    }
  }
}

// ---- gathered blocks against the writer that passes each as it fills -----

// Lines of 68 bytes, with now and then one of 300 or 1000 that fills more
// than one block, one of 150000 (a huge name) that the gathered pieces end
// inside, and one that ends where a block ends; some 320 KiB in all.
std::vector<std::string> long_output_steps() {
  std::string output = "\r\n\r\n" + std::string(42, ' ') + "Rating\r\n\r\n";
  for (int i = 0; output.size() < 320 * 1024; ++i) {
    std::size_t length = i == 50 ? 150000 : i % 101 == 7 ? 1000 : i % 37 == 5 ? 300 : 68;
    // One line ends exactly where a block ends, and a longer one follows.
    if (i == 60) length = 2 * 128 - output.size() % 128;
    if (i == 61) length = 300;
    output += std::string(length - 2, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  return steps_of(output);
}

// Where each step ends in the output.
std::vector<std::int64_t> step_ends(const std::vector<std::string>& steps) {
  std::vector<std::int64_t> ends;
  std::int64_t at = 0;
  for (const auto& step : steps) ends.push_back(at += static_cast<std::int64_t>(step.size()));
  return ends;
}

// Faults at the bytes where gathering could go wrong: at the first block,
// around block and piece boundaries, inside steps that fill several blocks
// (the huge one runs from about 3 KiB to 153 KiB), in the last whole block
// and in the rest.
std::vector<disk_faults> faults_for(const std::vector<std::string>& steps) {
  const auto ends = step_ends(steps);
  const std::int64_t size = ends.back();
  // A step of 1000 bytes or more, well into the output.
  std::int64_t long_step = 0;
  for (std::size_t i = 1; i < steps.size() && long_step == 0; ++i) {
    if (steps[i].size() >= 1000 && ends[i - 1] > 200000) long_step = ends[i - 1];
  }
  EXPECT_GT(long_step, 0);
  std::vector<std::int64_t> bytes = {0,
                                     127,
                                     128,
                                     129,
                                     4096,
                                     30000,
                                     65535,
                                     65536,
                                     65537,
                                     65600,
                                     131071,
                                     131072,
                                     200000,
                                     size - 1,
                                     size - size % 128 - 1,
                                     long_step + 10,
                                     long_step + 300,
                                     long_step + 600,
                                     long_step + 999};
  // A block that ends exactly where a line ends, a line that fills a block
  // after it: the failure is the first line's, and nothing of the second
  // may reach the disk.
  for (std::size_t i = 5; i + 1 < steps.size(); ++i) {
    if (ends[i] % 128 == 0 && steps[i + 1].size() >= 128) {
      bytes.push_back(ends[i] - 1);
      bytes.push_back(ends[i] - 60);
      break;
    }
  }
  std::vector<disk_faults> all;
  for (const std::int64_t byte : bytes) {
    all.push_back({{write_at(byte, {29, EIO})}});
    all.push_back({{}, byte});
  }
  // Two failures in one step that fills several blocks: the later counts.
  all.push_back({{write_at(long_step + 10, {29, EIO})}, long_step + 700});
  all.push_back({{write_at(long_step + 10, {29, EIO}), write_at(long_step + 500, {31, EIO})}});
  return all;
}

std::string describe(const disk_faults& faults) {
  std::string text;
  for (const auto& f : faults.faults) {
    text += "write at " + std::to_string(f.at) + " fails " + std::to_string(f.error.code) + "; ";
  }
  if (faults.room >= 0) text += "disk full at " + std::to_string(faults.room);
  return text;
}

TEST(GatheringWriter, LeavesTheFileAndCodeOfTheBlockByBlockWriterAfterAnyFault) {
  testing::working_directory dir;
  const auto steps = long_output_steps();
  std::string complete;
  for (const auto& step : steps) complete += step;
  int failures = 0;
  for (const auto& faults : faults_for(steps)) {
    SCOPED_TRACE(describe(faults));
    const outcome reference = block_by_block_outcome(steps, faults, "reference.txt");
    const outcome gathered = gathering_outcome(steps, faults, "gathered.txt");
    EXPECT_EQ(gathered.code, reference.code);
    EXPECT_EQ(gathered.file, reference.file) << reference << " / " << gathered;
    // Found later than a block-by-block writer finds it, never earlier.
    EXPECT_GE(gathered.steps_passed, reference.steps_passed);
    failures += reference.code != 0;
  }
  EXPECT_GT(failures, 20);                   // the faults do hit
  EXPECT_EQ(faults_for(steps).size(), 44u);  // the block at a line's end among them
  // And without faults, the whole output in a few large writes.
  testing::faulty_fileops ops;
  iostatus status;
  text_writer writer(ops, status);
  writer.create("plain.txt");
  for (const auto& step : steps) writer.write_text(step);
  writer.close();
  EXPECT_EQ(read_file("plain.txt"), complete);
  EXPECT_LE(ops.calls(file_call::write), static_cast<int>(complete.size() / 65536 + 2));
}

// Players with names of 300 and 1000 bytes among short ones: a result of
// some 430 KiB with lines that fill more than one block.
std::string big_rating_file() {
  std::string text;
  for (int i = 0; i < 4000; ++i) {
    std::string name = "Player " + std::to_string(i);
    name.resize(i % 97 == 3 ? 1000 : i % 31 == 2 ? 300 : name.size(), 'n');
    text += name + "\r\n" + std::to_string(1000 + (i * 7919) % 1500) + "\r\n1 1500\r\n#\r\n";
  }
  return text;
}

TEST(GatheringWriter, TheRunLeavesTheFileAndCodeOfTheBlockByBlockWriterAfterAnyFault) {
  testing::working_directory dir;
  write_file("RATING.TXT", big_rating_file());
  const std::string complete = run_without_faults();
  const auto steps = steps_of(complete);
  for (const auto& faults : faults_for(steps)) {
    SCOPED_TRACE(describe(faults));
    const outcome reference = block_by_block_outcome(steps, faults, "REFERENCE.TXT");
    testing::faulty_fileops ops;
    faults.arm(ops);
    EXPECT_EQ(testing::run_error_of(ops).code, reference.code);
    EXPECT_EQ(read_file("RESULTAT.TXT"), reference.file) << reference;
    EXPECT_EQ(ops.open_files(), 0u);
  }
}

#ifdef __linux__
// A tmpfs of 64 KiB mounted for the object's lifetime (as root only).
class small_tmpfs {
 public:
  explicit small_tmpfs(std::string path) : path_(std::move(path)) {
    std::filesystem::create_directory(path_);
    mounted_ = ::mount("kvalmark-test", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~small_tmpfs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  small_tmpfs(const small_tmpfs&) = delete;
  small_tmpfs& operator=(const small_tmpfs&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

// The run on a real disk that fills up leaves the bytes and the message that
// the block-by-block writer leaves on the same disk.
TEST(FullDisk, ARealFullTmpfsLeavesWhatTheBlockByBlockWriterLeaves) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  testing::working_directory dir;
  // 1500 players in 24 KiB, a result of about 100 KiB: far more than the
  // disk has room for beside the rating file.
  std::string rating;
  for (int i = 0; i < 1500; ++i) {
    std::string name = "P" + std::to_string(i);
    if (i % 200 == 7) name.resize(300, 'n');
    rating += name + "\r\n" + std::to_string(1000 + i % 900) + "\r\n#\r\n";
  }
  write_file("RATING.TXT", rating);
  const std::string complete = run_without_faults();
  const auto steps = steps_of(complete);

  struct left_behind {
    std::string file;
    int code = 0;
    std::string message;
  };
  auto on_a_full_disk = [&](auto&& write_result) {
    const auto previous = std::filesystem::current_path();
    small_tmpfs disk(dir.path() + "/disk");
    if (!disk.mounted()) return std::optional<left_behind>();
    std::filesystem::current_path(disk.path());
    write_file("RATING.TXT", rating);
    left_behind left;
    const auto error = testing::io_error_of(write_result);
    left.code = error.code;
    left.message = error.message;
    left.file = read_file("RESULTAT.TXT");
    std::filesystem::current_path(previous);
    return std::optional<left_behind>(left);
  };
  const auto reference = on_a_full_disk([&] {
    iostatus status;
    testing::block_by_block_writer writer(system_fileops(), status);
    writer.create("RESULTAT.TXT");
    for (const auto& step : steps) {
      writer.write_text(step);
      writer.check();
    }
    writer.close();
    writer.check();
  });
  if (!reference) GTEST_SKIP() << "no tmpfs can be mounted here";
  const auto gathered = on_a_full_disk([] { calculate(); });
  ASSERT_TRUE(gathered);
  EXPECT_EQ(reference->code, 112);
  EXPECT_GT(reference->file.size(), 0u);
  EXPECT_LT(reference->file.size(), complete.size());
  EXPECT_EQ(reference->file, complete.substr(0, reference->file.size()));
  EXPECT_EQ(gathered->code, reference->code);
  EXPECT_EQ(gathered->message, reference->message);
  EXPECT_EQ(gathered->file, reference->file);
}
#endif

}  // namespace
}  // namespace kvalmark
