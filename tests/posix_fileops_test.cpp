// The POSIX file layer: the errno of every call mapped by meaning, calls
// interrupted by a signal made again, and the share rules between runs and
// other programs on real files, FIFOs and links.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/klog.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>

#include "calculation.hpp"
#include "forwarding_fileops.hpp"
#include "ioerror.hpp"
#include "posix_fileops.hpp"
#include "test_support.hpp"

namespace kvalmark {
namespace {

using testing::crlf_lines;
using testing::read_file;
using testing::write_file;

// The POSIX layer's calls that can fail, each kind by name.
enum class system_call {
  openat,
  fstat,
  fstatat,
  fstatfs,
  readlinkat,
  flock,
  read,
  write,
  ftruncate,
  lseek,
  close,
  list_directory,
  kinds
};
constexpr const char* system_call_names[] = {"openat",     "fstat", "fstatat", "fstatfs",
                                             "readlinkat", "flock", "read",    "write",
                                             "ftruncate",  "lseek", "close",   "list_directory"};
static_assert(std::size(system_call_names) == static_cast<std::size_t>(system_call::kinds));

// The real calls, except those `errno_for` picks: they answer its errno.
class answering_calls : public posix_calls {
 public:
  int openat(int dir, const char* path, int flags, mode_t mode) override {
    return real_or(system_call::openat, [&] { return real().openat(dir, path, flags, mode); });
  }
  int fstat(int fd, struct stat& info) override {
    return real_or(system_call::fstat, [&] { return real().fstat(fd, info); });
  }
  int fstatat(int dir, const char* path, struct stat& info, int flags) override {
    return real_or(system_call::fstatat, [&] { return real().fstatat(dir, path, info, flags); });
  }
  int fstatfs(int fd, struct statfs& info) override {
    return real_or(system_call::fstatfs, [&] { return real().fstatfs(fd, info); });
  }
  int readlinkat(int dir, const char* path, std::string& target) override {
    return real_or(system_call::readlinkat, [&] { return real().readlinkat(dir, path, target); });
  }
  uid_t effective_user() override { return real().effective_user(); }  // never fails
  int flock(int fd, int operation) override {
    return real_or(system_call::flock, [&] { return real().flock(fd, operation); });
  }
  ssize_t read(int fd, char* buffer, size_t size) override {
    return real_or(system_call::read, [&] { return real().read(fd, buffer, size); });
  }
  ssize_t write(int fd, const char* data, size_t size) override {
    return real_or(system_call::write, [&] { return real().write(fd, data, size); });
  }
  int ftruncate(int fd, off_t length) override {
    return real_or(system_call::ftruncate, [&] { return real().ftruncate(fd, length); });
  }
  off_t lseek(int fd, off_t offset, int whence) override {
    return real_or(system_call::lseek, [&] { return real().lseek(fd, offset, whence); });
  }
  int close(int fd) override {
    const int result = real().close(fd);  // the descriptor is released either way
    const int err = errno_for(system_call::close);
    return err != 0 ? -err : result;
  }
  int list_directory(const char* path, std::vector<std::string>& names) override {
    return real_or(system_call::list_directory, [&] { return real().list_directory(path, names); });
  }

 protected:
  // Told of every call: the errno it answers, 0 for the real call's answer.
  virtual int errno_for(system_call kind) = 0;

 private:
  static posix_calls& real() { return system_posix_calls(); }
  template <typename Call>
  auto real_or(system_call kind, Call call) -> decltype(call()) {
    const int err = errno_for(kind);
    return err != 0 ? -err : call();
  }
};

// The next calls of one kind answer a chosen errno.
class scripted_calls final : public answering_calls {
 public:
  void answer(posix_call call, int err, int times = 1) {
    scripted_ = call;
    err_ = err;
    left_ = times;
  }
  int made(posix_call call) const { return made_[static_cast<int>(call)]; }
  // As on a file system that keeps no locks.
  void without_locks() { locks_ = false; }

 protected:
  int errno_for(system_call kind) override {
    switch (kind) {
      case system_call::openat: return scripted(posix_call::open);
      case system_call::read: return scripted(posix_call::read);
      case system_call::write: return scripted(posix_call::write);
      case system_call::ftruncate: return scripted(posix_call::truncate);
      case system_call::close: return scripted(posix_call::close);
      case system_call::flock: return locks_ ? 0 : ENOLCK;
      default: return 0;
    }
  }

 private:
  int scripted(posix_call call) {
    ++made_[static_cast<int>(call)];
    if (call != scripted_ || left_ == 0) return 0;
    --left_;
    return err_;
  }

  posix_call scripted_ = posix_call::open;
  int err_ = 0;
  int left_ = 0;
  bool locks_ = true;
  std::array<int, 5> made_{};
};

class PosixFileLayerTest : public ::testing::Test {
 protected:
  testing::working_directory dir_;
  scripted_calls calls_;
  posix_fileops ops_{calls_};
};

// What one call answers for an errno, made through the layer on a real file.
file_error failure_of(posix_fileops& ops, scripted_calls& calls, posix_call call, int err) {
  write_file("f.txt", "some text");
  file_handle file = no_file;
  if (call != posix_call::open && ops.create("f.txt", {}, file)) return {-1, 0};
  calls.answer(call, err);
  char buffer[16];
  std::size_t n = 0;
  file_error error;
  switch (call) {
    case posix_call::open: error = ops.open_read("f.txt", file); break;
    case posix_call::read: error = ops.read(file, buffer, sizeof buffer, n); break;
    case posix_call::write: error = ops.write(file, "abc", 3, n); break;
    case posix_call::truncate: error = ops.truncate(file, 0); break;
    case posix_call::close: return ops.close(file);
  }
  if (file != no_file) ops.close(file);
  return error;
}

struct errno_row {
  int err;
  int open, read, write, truncate, close;  // the code each call gives
};

// Every errno that open, read, write, ftruncate and close are documented to
// give on Linux, with the Windows system error of the same meaning.
// clang-format off
constexpr errno_row errno_table[] = {
    // errno        open  read write trunc close
    {ENOENT,           2,    2,    2,    2,    2},
    {ENOTDIR,          3,    3,    3,    3,    3},
    {ENAMETOOLONG,     3,    3,    3,    3,    3},
    {ELOOP,            3,    3,    3,    3,    3},
    {EMFILE,           4,    4,    4,    4,    4},
    {ENFILE,           4,    4,    4,    4,    4},
    {EACCES,           5,    5,    5,    5,    5},
    {EPERM,            5,    5,    5,    5,    5},
    {EISDIR,           5,    5,    5,    5,    5},
    {EROFS,            5,    5,    5,    5,    5},
    {ENXIO,            5,   31,   31,   31,   31},
    {EBADF,            6,    6,    6,    6,    6},
    {ENOMEM,           8,    8,    8,    8,    8},
    {ENODEV,          21,   21,   21,   21,   21},
    {EIO,             29,   30,   29,   29,   29},
    {EBUSY,           32,   32,   32,   32,   32},
    {ETXTBSY,         32,   32,   32,   32,   32},
    {EAGAIN,          32,    5,    5,   33,   33},  // a read or write that would wait
    {EEXIST,          80,   80,   80,   80,   80},
    {EINVAL,          87,   87,   87,   87,   87},
    {EOPNOTSUPP,      50,   50,   50,   50,   50},
    {EPIPE,          232,  232,  232,  232,  232},
    {ENOSPC,         112,  112,  112,  112,  112},
    {EDQUOT,         112,  112,  112,  112,  112},
    {EFBIG,          223,  223,  223,  223,  223},
    {EOVERFLOW,      223,  223,  223,  223,  223},
    {EFAULT,          31,   31,   31,   31,   31},
    {EDESTADDRREQ,    31,   31,   31,   31,   31},
    {EINTR,           31,   31,   31,   31,   31},  // only where it is not made again
};
// clang-format on

TEST_F(PosixFileLayerTest, EveryErrnoBecomesTheWindowsCodeOfTheSameMeaning) {
  for (const auto& row : errno_table) {
    const std::pair<posix_call, int> expected[] = {{posix_call::open, row.open},
                                                   {posix_call::read, row.read},
                                                   {posix_call::write, row.write},
                                                   {posix_call::truncate, row.truncate},
                                                   {posix_call::close, row.close}};
    for (auto [call, code] : expected) {
      EXPECT_EQ(iocode_from_errno(call, row.err), code)
          << "errno " << row.err << ", call " << static_cast<int>(call);
      // EINTR is made again by every call but close, so only close shows it.
      if (row.err == EINTR && call != posix_call::close) continue;
      const file_error error = failure_of(ops_, calls_, call, row.err);
      EXPECT_EQ(error.code, code) << "errno " << row.err << ", call " << static_cast<int>(call);
      EXPECT_EQ(error.system_errno, row.err);
    }
  }
}

TEST_F(PosixFileLayerTest, ACallInterruptedBeforeItDidAnythingIsMadeAgain) {
  write_file("f.txt", "abc");
  calls_.answer(posix_call::open, EINTR, 3);
  file_handle file = no_file;
  ASSERT_FALSE(ops_.create("f.txt", {}, file));
  EXPECT_EQ(calls_.made(posix_call::open), 5);  // the folder's four times, then the file's

  calls_.answer(posix_call::write, EINTR, 2);
  std::size_t taken = 0;
  EXPECT_FALSE(ops_.write(file, "xyz", 3, taken));
  EXPECT_EQ(taken, 3u);
  EXPECT_EQ(calls_.made(posix_call::write), 3);

  calls_.answer(posix_call::truncate, EINTR);
  EXPECT_FALSE(ops_.truncate(file, 2));
  EXPECT_EQ(calls_.made(posix_call::truncate), 3);  // creating emptied it once
  EXPECT_FALSE(ops_.close(file));
  EXPECT_EQ(read_file("f.txt"), "xy");

  ASSERT_FALSE(ops_.open_read("f.txt", file));
  calls_.answer(posix_call::read, EINTR);
  char buffer[8];
  std::size_t got = 0;
  EXPECT_FALSE(ops_.read(file, buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), "xy");
  EXPECT_EQ(calls_.made(posix_call::read), 2);
  EXPECT_FALSE(ops_.close(file));
}

TEST_F(PosixFileLayerTest, NameLookupFindsTheFirstCaseVariantInByteOrder) {
  EXPECT_EQ(ops_.resolve_name("RATING.TXT"), "RATING.TXT");  // nothing there
  write_file("rating.txt", "");
  write_file("Rating.txt", "");
  EXPECT_EQ(ops_.resolve_name("RATING.TXT"), "Rating.txt");
  write_file("RATING.TXT", "");
  EXPECT_EQ(ops_.resolve_name("RATING.TXT"), "RATING.TXT");
}

// ---- share rules, links, FIFOs, signals, memory: whole runs ---------------

const std::string rating_file =
    crlf_lines({"Player A", "1850", "1 1900", "#", "Player B", "1700", "#", "Player C", "1600", "#",
                "Player D", "1500", "#", "Player E", "1400", "#", "Player F", "1300", "#"});

// The code a whole run fails with, 0 when it succeeds.
int run_code(fileops& ops = system_fileops()) { return testing::run_error_of(ops).code; }

// Runs `body` in a child process that must end within `seconds`; answers its
// exit status, or -1 when it hung or died.
int in_child_within(int seconds, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(static_cast<unsigned>(seconds));
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A descriptor of its own on a file, locked as another program would.
class lock_holder {
 public:
  lock_holder(const char* path, int operation) : fd_(::open(path, O_RDWR | O_CREAT, 0666)) {
    EXPECT_EQ(::flock(fd_, operation | LOCK_NB), 0);
  }
  ~lock_holder() { ::close(fd_); }
  lock_holder(const lock_holder&) = delete;
  lock_holder& operator=(const lock_holder&) = delete;

 private:
  int fd_;
};

class ShareRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("RATING.TXT", rating_file);
    calculate();
    complete_ = read_file("RESULTAT.TXT");
    ASSERT_GT(complete_.size(), 3 * 128u);
  }
  testing::working_directory dir_;
  std::string complete_;
};

// Another program's lock on either file, and what the run does about it: a
// reader of the rating file lets the run go on; a writer of either keeps it
// off with code 32, naming that file, and the result as it was.
struct lock_case {
  const char* file;
  int operation;
  testing::run_error error;
};

TEST_F(ShareRulesTest, AnotherProgramsLockOnEitherFile) {
  // clang-format off
  const std::vector<lock_case> cases = {
  //  held          lock     code line file            message
      {"RATING.TXT",   LOCK_SH, {}},
      {"RATING.TXT",   LOCK_EX, {32, 0, "RATING.TXT",   "I/O error 32", share_conflict::another_program}},
      {"RESULTAT.TXT", LOCK_EX, {32, 0, "RESULTAT.TXT", "I/O error 32", share_conflict::another_program}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write_file("RESULTAT.TXT", "another program's");
    {
      lock_holder other(c.file, c.operation);
      EXPECT_EQ(testing::run_error_of(), c.error);
      EXPECT_EQ(read_file("RESULTAT.TXT"), c.error.code == 0 ? complete_ : "another program's");
    }
    EXPECT_EQ(run_code(), 0);
  }
}

// Holds a run inside its first write of the result, until told to go on.
class paused_fileops final : public testing::forwarding_fileops {
 public:
  paused_fileops(int tell, int wait) : tell_(tell), wait_(wait) {}
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override {
    if (!paused_) {
      paused_ = true;
      char byte = 0;
      if (::write(tell_, "w", 1) != 1 || ::read(wait_, &byte, 1) != 1) return {31, 0};
    }
    return real().write(file, data, size, taken);
  }

 private:
  int tell_, wait_;
  bool paused_ = false;
};

TEST_F(ShareRulesTest, ASecondRunWhileTheFirstWritesFailsAndLeavesTheFirstOneAlone) {
  int to_parent[2], to_child[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  ASSERT_EQ(::pipe(to_child), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    ::alarm(10);
    paused_fileops ops(to_parent[1], to_child[0]);
    ::_exit(run_code(ops));
  }
  char byte = 0;
  ASSERT_EQ(::read(to_parent[0], &byte, 1), 1);  // the first run is inside a write

  const std::string held = read_file("RESULTAT.TXT");
  EXPECT_EQ(run_code(), 32);
  EXPECT_EQ(read_file("RESULTAT.TXT"), held);

  ASSERT_EQ(::write(to_child[1], "g", 1), 1);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file("RESULTAT.TXT"), complete_);
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) ::close(fd);
}

TEST_F(ShareRulesTest, AResultFileThatIsTheRatingFileIsNeverEmptied) {
  ASSERT_EQ(::unlink("RESULTAT.TXT"), 0);
  ASSERT_EQ(::symlink("RATING.TXT", "RESULTAT.TXT"), 0);
  EXPECT_EQ(run_code(), 32);
  EXPECT_EQ(read_file("RATING.TXT"), rating_file);

  ASSERT_EQ(::unlink("RESULTAT.TXT"), 0);
  ASSERT_EQ(::link("RATING.TXT", "RESULTAT.TXT"), 0);
  EXPECT_EQ(run_code(), 32);
  EXPECT_EQ(read_file("RATING.TXT"), rating_file);

  // Where the file system keeps no locks, the files' identity still tells.
  scripted_calls calls;
  calls.without_locks();
  posix_fileops unlocked(calls);
  EXPECT_EQ(run_code(unlocked), 32);
  EXPECT_EQ(read_file("RATING.TXT"), rating_file);
}

TEST_F(ShareRulesTest, AFifoInPlaceOfEitherFileIsRefusedAtOnce) {
  ::unlink("RESULTAT.TXT");
  ASSERT_EQ(::mkfifo("RESULTAT.TXT", 0666), 0);
  EXPECT_EQ(in_child_within(1, [] { return run_code(); }), 5);

  ASSERT_EQ(::rename("RATING.TXT", "saved"), 0);
  ASSERT_EQ(::mkfifo("RATING.TXT", 0666), 0);
  ::unlink("RESULTAT.TXT");
  EXPECT_EQ(in_child_within(1, [] { return run_code(); }), 5);
  EXPECT_FALSE(testing::file_exists("RESULTAT.TXT"));
}

TEST_F(ShareRulesTest, ACharacterDeviceStillServesAsTheResult) {
  ::unlink("RESULTAT.TXT");
  ASSERT_EQ(::symlink("/dev/null", "RESULTAT.TXT"), 0);
  EXPECT_EQ(run_code(), 0);
}

TEST(WriteSignals, ABrokenPipeAndTheFileSizeLimitComeBackAsErrors) {
  const int status = in_child_within(5, [] {
    ignore_file_signals();
    int ends[2];
    if (::pipe(ends) != 0) return 90;
    ::close(ends[0]);
    std::size_t taken = 0;
    if (system_fileops().write(ends[1], "x", 1, taken).code != iocode::no_data) return 91;

    testing::working_directory dir;
    write_file("RATING.TXT", rating_file);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 92;
    return run_code();
  });
  // Past the limit the write falls short: the block that did not fit.
  EXPECT_EQ(status, iocode::disk_full);
}

// Fails with bad_alloc on the first read, as any allocation in a run might.
class exhausted_fileops final : public testing::forwarding_fileops {
 public:
  file_error read(file_handle, char*, std::size_t, std::size_t&) override {
    throw std::bad_alloc();
  }
  file_error close(file_handle file) override {
    ++closed;
    return real().close(file);
  }
  int closed = 0;
};

TEST_F(ShareRulesTest, RunningOutOfMemoryIsReportedAndReleasesBothFiles) {
  exhausted_fileops ops;
  try {
    calculate(ops);
    ADD_FAILURE() << "the run succeeded";
  } catch (const out_of_memory& error) {
    EXPECT_STREQ(error.what(), "Out of memory");
  }
  EXPECT_EQ(ops.closed, 2);
  EXPECT_EQ(run_code(), 0);  // no lock is left behind
}

TEST_F(ShareRulesTest, WhoKeepsAFileFromTheRunIsTold) {
  {
    lock_holder other("RESULTAT.TXT", LOCK_EX);
    EXPECT_EQ(testing::run_error_of().conflict, share_conflict::another_program);
  }
  ASSERT_EQ(::unlink("RESULTAT.TXT"), 0);
  ASSERT_EQ(::symlink("RATING.TXT", "RESULTAT.TXT"), 0);
  const auto error = testing::run_error_of();
  EXPECT_EQ(error.code, 32);
  EXPECT_EQ(error.conflict, share_conflict::same_file);
}

// ---- names changed while a run goes on -------------------------------------

// Saves RATING.TXT anew, as editors do (the new text beside it, renamed over
// it), just before the run's nth call of the file layer.
class saving_between_calls final : public testing::forwarding_fileops {
 public:
  saving_between_calls(int at, std::string text) : at_(at), text_(std::move(text)) {}
  std::string resolve_name(const std::string& wanted) override {
    return before_call(), real().resolve_name(wanted);
  }
  file_error open_read(const std::string& path, file_handle& file) override {
    return before_call(), real().open_read(path, file);
  }
  file_error create(const std::string& path, const file_to_spare& spare,
                    file_handle& file) override {
    return before_call(), real().create(path, spare, file);
  }
  file_error identify(file_handle file, file_identity& identity) override {
    return before_call(), real().identify(file, identity);
  }
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    return before_call(), real().read(file, buffer, size, got);
  }
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override {
    return before_call(), real().write(file, data, size, taken);
  }
  file_error truncate(file_handle file, std::int64_t length) override {
    return before_call(), real().truncate(file, length);
  }
  file_error seek(file_handle file, std::int64_t offset, seek_to where,
                  std::int64_t& position) override {
    return before_call(), real().seek(file, offset, where, position);
  }
  file_error close(file_handle file) override { return before_call(), real().close(file); }
  bool saved() const { return calls_ >= at_; }

 private:
  void before_call() {
    if (++calls_ != at_) return;
    write_file("RATING.new", text_);
    EXPECT_EQ(::rename("RATING.new", "RATING.TXT"), 0);
  }
  int at_;
  std::string text_;
  int calls_ = 0;
};

// RESULTAT.TXT a link to RATING.TXT: whenever the editor saves, the file
// named RATING.TXT after the run is the one it saved, whole.
TEST(NameChanges, AnEditorSavingBetweenAnyTwoCallsKeepsTheSavedRatingFile) {
  const std::string edited = crlf_lines({"Edited Player", "1600", "1 1600", "#"});
  for (int at = 1;; ++at) {
    SCOPED_TRACE("saved before call " + std::to_string(at));
    testing::working_directory dir;
    write_file("RATING.TXT", rating_file);
    ASSERT_EQ(::symlink("RATING.TXT", "RESULTAT.TXT"), 0);
    saving_between_calls ops(at, edited);
    const auto error = testing::run_error_of(ops);
    if (!ops.saved()) {
      EXPECT_EQ(read_file("RATING.TXT"), rating_file);
      EXPECT_GT(at, 4);  // every call up to the result file's creation was tried
      break;
    }
    EXPECT_EQ(read_file("RATING.TXT"), edited);
    EXPECT_EQ(error.code, 32);
    EXPECT_EQ(error.conflict, share_conflict::same_file);
  }
}

// ---- links in a folder that others may write -------------------------------

constexpr uid_t folder_user = 65534;  // nobody
constexpr uid_t third_user = 1;       // daemon

struct link_case {
  const char* what;
  uid_t folder_owner;  // 0: the running user, root
  uid_t link_owner;
  bool of_a_folder;  // a folder on the result's way, not the result itself
  bool followed;
};

// The rule the kernel's protected_symlinks keeps in sticky world-writable
// folders, kept by the run in every folder and for every link on the way.
TEST(SafeLinks, ALinkIsFollowedOnlyWhenItIsTheUsersOrItsFolderOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "making links of other users takes root";
  // clang-format off
  const link_case cases[] = {
      // what                                              folder       link         folder  followed
      {"the user's own link in another's folder",          folder_user, 0,           false,  true},
      {"the folder owner's link",                          folder_user, folder_user, false,  true},
      {"a third user's link",                              folder_user, third_user,  false,  false},
      {"another user's link in the user's own folder",     0,           third_user,  false,  false},
      {"the user's own folder link in another's folder",   folder_user, 0,           true,   true},
      {"the folder owner's folder link",                   folder_user, folder_user, true,   true},
      {"a third user's folder link",                       folder_user, third_user,  true,   false},
      {"another user's folder link in the user's folder",  0,           third_user,  true,   false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::working_directory dir;
    write_file("RATING.TXT", rating_file);
    std::string precious = "precious.txt";
    if (c.of_a_folder) {
      // RESULTAT.TXT -> shared/mdir/precious.txt, the user's own link; mdir
      // -> ../real, the link judged, in a sticky world-writable folder.
      ASSERT_EQ(::mkdir("shared", 01777), 0);
      ASSERT_EQ(::chmod("shared", 01777), 0);
      ASSERT_EQ(::chown("shared", c.folder_owner, c.folder_owner), 0);
      ASSERT_EQ(::mkdir("real", 0755), 0);
      ASSERT_EQ(::symlink("../real", "shared/mdir"), 0);
      ASSERT_EQ(::lchown("shared/mdir", c.link_owner, c.link_owner), 0);
      precious = "real/precious.txt";
      write_file(precious, "precious");
      ASSERT_EQ(::symlink("shared/mdir/precious.txt", "RESULTAT.TXT"), 0);
    } else {
      ASSERT_EQ(::chown(".", c.folder_owner, c.folder_owner), 0);
      ASSERT_EQ(::chmod(".", 0777), 0);
      write_file(precious, "precious");
      ASSERT_EQ(::symlink("precious.txt", "RESULTAT.TXT"), 0);
      ASSERT_EQ(::lchown("RESULTAT.TXT", c.link_owner, c.link_owner), 0);
    }
    EXPECT_EQ(run_code(), c.followed ? 0 : 5);
    if (c.followed) {
      EXPECT_GT(read_file(precious).size(), 3 * 128u);
    } else {
      EXPECT_EQ(read_file(precious), "precious");
    }
  }
}

// The rating file's links are judged alike: another user's link in a shared
// folder could otherwise copy names out of a file he cannot read into the
// result; an administrator's link in a user's folder is refused too.
TEST(SafeLinks, ARatingFileLinkIsJudgedByTheSameRule) {
  if (::geteuid() != 0) GTEST_SKIP() << "making links of other users takes root";
  for (const uid_t link_owner : {third_user, uid_t{0}}) {
    SCOPED_TRACE(link_owner);
    testing::working_directory dir;
    ASSERT_EQ(::chown(".", folder_user, folder_user), 0);
    ASSERT_EQ(::chmod(".", 01777), 0);
    write_file("secret.txt", rating_file);
    ASSERT_EQ(::symlink("secret.txt", "RATING.TXT"), 0);
    ASSERT_EQ(::lchown("RATING.TXT", link_owner, link_owner), 0);
    // The folder's owner runs it: only his own links and his folder's count.
    const int code = in_child_within(5, [] {
      return ::setgid(folder_user) == 0 && ::setuid(folder_user) == 0 ? run_code() : 90;
    });
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(testing::file_exists("RESULTAT.TXT"));
  }
}

// The real calls, with something done to the folder just before a call.
class calls_with_hook final : public posix_calls {
 public:
  std::function<void()> before_readlink;
  int openat(int dir, const char* path, int flags, mode_t mode) override {
    return real().openat(dir, path, flags, mode);
  }
  int fstat(int fd, struct stat& info) override { return real().fstat(fd, info); }
  int fstatat(int dir, const char* path, struct stat& info, int flags) override {
    return real().fstatat(dir, path, info, flags);
  }
  int fstatfs(int fd, struct statfs& info) override { return real().fstatfs(fd, info); }
  int readlinkat(int dir, const char* path, std::string& target) override {
    if (before_readlink) std::exchange(before_readlink, nullptr)();
    return real().readlinkat(dir, path, target);
  }
  uid_t effective_user() override { return real().effective_user(); }
  int flock(int fd, int operation) override { return real().flock(fd, operation); }
  ssize_t read(int fd, char* buffer, size_t size) override { return real().read(fd, buffer, size); }
  ssize_t write(int fd, const char* data, size_t size) override {
    return real().write(fd, data, size);
  }
  int ftruncate(int fd, off_t length) override { return real().ftruncate(fd, length); }
  off_t lseek(int fd, off_t offset, int whence) override {
    return real().lseek(fd, offset, whence);
  }
  int close(int fd) override { return real().close(fd); }
  int list_directory(const char* path, std::vector<std::string>& names) override {
    return real().list_directory(path, names);
  }

 private:
  static posix_calls& real() { return system_posix_calls(); }
};

// The link that was judged is the one whose target is opened: another user
// who swaps his own link in after the judgement gains nothing.
TEST(SafeLinks, ALinkSwappedInAfterItsOwnerWasJudgedIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making links of other users takes root";
  testing::working_directory dir;
  ASSERT_EQ(::chmod(".", 0777), 0);
  write_file("RATING.TXT", rating_file);
  write_file("precious.txt", "precious");
  ASSERT_EQ(::symlink("mine.txt", "RESULTAT.TXT"), 0);
  calls_with_hook calls;
  calls.before_readlink = [] {
    EXPECT_EQ(::unlink("RESULTAT.TXT"), 0);
    EXPECT_EQ(::symlink("precious.txt", "RESULTAT.TXT"), 0);
    EXPECT_EQ(::lchown("RESULTAT.TXT", third_user, third_user), 0);
  };
  posix_fileops ops(calls);
  EXPECT_EQ(run_code(ops), 0);
  EXPECT_EQ(read_file("precious.txt"), "precious");
  EXPECT_GT(read_file("mine.txt").size(), 3 * 128u);
}

// ---- a result another user left in a shared folder ------------------------

constexpr uid_t running_user = 2;  // bin

struct planted_case {
  const char* what;
  mode_t folder_mode;
  uid_t runner;
  uid_t file_owner;
  bool written;
};

// protected_regular's rule: in a sticky world-writable folder the result is
// written only into the running user's or the folder owner's file.
TEST(SharedFolders, AResultOwnedByAThirdUserInAStickyFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users take root";
  // clang-format off
  const planted_case cases[] = {
      // what                                     folder  runner        file owner    written
      {"a third user's file",                      01777, running_user, third_user,   false},
      {"a third user's file, run by root",         01777, 0,            third_user,   false},
      {"the user's own file",                      01777, running_user, running_user, true},
      {"the folder owner's file",                  01777, running_user, folder_user,  true},
      {"a third user's file, folder not sticky",   00777, running_user, third_user,   true},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::working_directory dir;
    ASSERT_EQ(::chown(".", folder_user, folder_user), 0);
    ASSERT_EQ(::chmod(".", c.folder_mode), 0);
    write_file("RATING.TXT", rating_file);
    write_file("RESULTAT.TXT", "left here");
    ASSERT_EQ(::chown("RESULTAT.TXT", c.file_owner, c.file_owner), 0);
    ASSERT_EQ(::chmod("RESULTAT.TXT", 0666), 0);
    const uid_t runner = c.runner;
    const auto error_code = in_child_within(5, [runner] {
      if (::setgid(runner) != 0 || ::setuid(runner) != 0) return 90;
      const testing::run_error error = testing::run_error_of();
      return error.code == 0 || error.message == "File access denied" ? error.code : 91;
    });
    EXPECT_EQ(error_code, c.written ? 0 : 5);
    if (c.written) {
      EXPECT_GT(read_file("RESULTAT.TXT").size(), 3 * 128u);
    } else {
      EXPECT_EQ(read_file("RESULTAT.TXT"), "left here");
    }
  }
}

// ---- one file seen through two mounts ----------------------------------------

// Runs `body` in a child with a mount namespace of its own: unshared as
// root, or inside a user namespace of its own where only that is allowed.
// 77 where neither may be had.
constexpr int no_mount_namespace = 77;
int in_mount_namespace(const std::function<int()>& body) {
  return in_child_within(30, [&] {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return no_mount_namespace;
      const std::string uid_map = "0 " + std::to_string(uid) + " 1";
      const std::string gid_map = "0 " + std::to_string(gid) + " 1";
      try {
        write_file("/proc/self/setgroups", "deny");
        write_file("/proc/self/uid_map", uid_map);
        write_file("/proc/self/gid_map", gid_map);
      } catch (const std::exception&) {
        return no_mount_namespace;
      }
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return no_mount_namespace;
    }
    return body();
  });
}

// A tmpfs on the working directory with an overlay in it (lower, upper and
// merged), and the merged folder bound to a folder of its own too.
bool mount_overlay_and_bind(const std::string& at) {
  if (::mount("kvalmark", at.c_str(), "tmpfs", 0, nullptr) != 0 || ::chdir(at.c_str()) != 0) {
    return false;
  }
  for (const char* folder : {"lower", "upper", "work", "merged", "bound"}) ::mkdir(folder, 0755);
  const std::string options =
      "lowerdir=" + at + "/lower,upperdir=" + at + "/upper,workdir=" + at + "/work";
  return ::mount("overlay", "merged", "overlay", 0, options.c_str()) == 0 &&
         ::mount((at + "/merged").c_str(), "bound", nullptr, MS_BIND, nullptr) == 0;
}

// RESULTAT.TXT in the merged folder a link to RATING.TXT as another mount
// shows it: the overlay's upper layer has another device, a bind mount of
// the merged folder the same one. Either is the rating file, never emptied.
TEST(Mounts, ARatingFileSeenThroughAnotherMountIsStillTheRatingFile) {
  testing::working_directory dir;
  const std::string at = dir.path();
  const int status = in_mount_namespace([&] {
    if (!mount_overlay_and_bind(at)) return no_mount_namespace;
    if (::chdir("merged") != 0) return 92;
    write_file("RATING.TXT", rating_file);
    int codes = 0;
    for (const char* other_mount : {"upper", "bound"}) {
      const std::string target = at + "/" + other_mount + "/RATING.TXT";
      ::unlink("RESULTAT.TXT");
      if (::symlink(target.c_str(), "RESULTAT.TXT") != 0) return 93;
      struct stat merged {
      }, other{};
      if (::stat("RATING.TXT", &merged) != 0 || ::stat(target.c_str(), &other) != 0) return 94;
      // The overlay's case is only one where the devices differ.
      if ((merged.st_dev == other.st_dev) != (other_mount[0] == 'b')) return 95;
      if (run_code() == 32 && read_file("RATING.TXT") == rating_file) ++codes;
    }
    return codes == 2 ? 0 : 96;
  });
  if (status == no_mount_namespace) {
    GTEST_SKIP() << "no overlay may be mounted here, as root or in a user namespace";
  }
  EXPECT_EQ(status, 0);
}

// ---- holes ------------------------------------------------------------------

// Counts what a run asks of the file layer.
class counting_fileops final : public testing::forwarding_fileops {
 public:
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    const file_error error = real().read(file, buffer, size, got);
    bytes_read += static_cast<std::int64_t>(got);
    return error;
  }
  file_error seek(file_handle file, std::int64_t offset, seek_to where,
                  std::int64_t& position) override {
    ++seeks;
    return real().seek(file, offset, where, position);
  }
  std::int64_t bytes_read = 0;
  int seeks = 0;
};

// A file's text before and after a hole of `hole` bytes, or as many zeros
// written out as a few blocks hold: a file without holes reads them.
void write_with_hole(const std::string& before, off_t hole, const std::string& after) {
  write_file("RATING.TXT", before);
  const int fd = ::open("RATING.TXT", O_WRONLY);
  ASSERT_GE(fd, 0);
  const off_t at = static_cast<off_t>(before.size()) + hole;
  EXPECT_EQ(after.empty() ? ::ftruncate(fd, at) : 0, 0);
  EXPECT_EQ(::pwrite(fd, after.data(), after.size(), at), static_cast<ssize_t>(after.size()));
  ::close(fd);
}
void write_with_zeros(const std::string& before, const std::string& after) {
  write_file("RATING.TXT", before + std::string(3 * 64 * 1024, '\0') + after);
}

std::string result_if_any() {
  return testing::file_exists("RESULTAT.TXT") ? read_file("RESULTAT.TXT") : "(none)";
}

struct hole_case {
  const char* what;
  std::string before;
  off_t hole;
  std::string after;
};

// A hole where white space or a line's rest is skipped is passed by, not
// read: the run ends as if its zeros had been read, having read a few
// blocks and asked where the data goes on a few times, whatever its size.
TEST(Holes, AHoleWhereWhiteSpaceIsSkippedIsPassedUnread) {
  constexpr off_t gigabyte = off_t{1} << 30;
  // clang-format off
  const hole_case cases[] = {
      {"16 GB after a player's rating",   crlf_lines({"A", "1500"}),        16 * gigabyte, ""},
      {"1 TB after a complete player",    crlf_lines({"A", "1500", "#"}),   1024 * gigabyte, ""},
      {"1 TB in a game line's rest",      "A\r\n1500\r\n1 1600 B",          1024 * gigabyte, "\r\n#\r\n"},
      {"1 TB between two players",        crlf_lines({"A", "1500", "#"}),   1024 * gigabyte,
                                          crlf_lines({"B", "1600", "0 1500", "#"})},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::working_directory dir;
    write_with_zeros(c.before, c.after);
    const testing::run_error zeros_read = testing::run_error_of();
    const std::string result_of_zeros = result_if_any();
    ::unlink("RESULTAT.TXT");
    write_with_hole(c.before, c.hole, c.after);
    struct stat info {};
    ASSERT_EQ(::stat("RATING.TXT", &info), 0);
    if (info.st_blocks * 512 >= c.hole) GTEST_SKIP() << "this file system keeps no holes";
    counting_fileops ops;
    EXPECT_EQ(testing::run_error_of(ops), zeros_read);
    EXPECT_EQ(result_if_any(), result_of_zeros);
    EXPECT_LT(ops.bytes_read, 1 << 20);
    EXPECT_LE(ops.seeks, 8);
  }
}

// ---- what the names lead to: no wait, no end ---------------------------------

// A pseudo-terminal whose other end no one reads or writes.
class pseudo_terminal {
 public:
  pseudo_terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
  }
  ~pseudo_terminal() { ::close(master_); }
  pseudo_terminal(const pseudo_terminal&) = delete;
  pseudo_terminal& operator=(const pseudo_terminal&) = delete;
  std::string other_end() const { return ::ptsname(master_); }

 private:
  int master_;
};

// The rating file must be a regular file: anything else is refused within
// the call, before the result is touched.
TEST(WhatTheNamesLeadTo, ARatingFileThatIsNoRegularFileIsRefusedAtOnce) {
  pseudo_terminal terminal;
  const std::string targets[] = {"/dev/zero",          "/dev/full", "/dev/ptmx", "/dev/null",
                                 terminal.other_end(), "socket",    "folder"};
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    testing::working_directory dir;
    ASSERT_EQ(::mkdir("folder", 0777), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::symlink(target.c_str(), "RATING.TXT"), 0);
    EXPECT_EQ(in_child_within(2, [] { return run_code(); }), 5);
    EXPECT_FALSE(testing::file_exists("RESULTAT.TXT"));
    ::close(sock);
  }
}

std::string players(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "Player " + std::to_string(i) + "\r\n1500\r\n#\r\n";
  return text;
}

// A result that would wait for a reader ends the run at once with 5; one
// that takes everything, or refuses everything, ends it as a disk would.
TEST(WhatTheNamesLeadTo, AResultThatWouldWaitEndsTheRunAtOnce) {
  pseudo_terminal terminal;
  struct result_case {
    std::string target;
    int code;
  } cases[] = {{"/dev/ptmx", 5}, {terminal.other_end(), 5}, {"/dev/null", 0}, {"/dev/full", 112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    testing::working_directory dir;
    write_file("RATING.TXT", players(100000));
    ASSERT_EQ(::symlink(c.target.c_str(), "RESULTAT.TXT"), 0);
    EXPECT_EQ(in_child_within(10, [] { return run_code(); }), c.code);
  }
}

// Whether anything was opened (or made, in a folder) at a path since the
// watch began.
class open_watch {
 public:
  open_watch(const std::string& path, std::uint32_t events)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), events), 0) << path;
  }
  ~open_watch() { ::close(fd_); }
  open_watch(const open_watch&) = delete;
  open_watch& operator=(const open_watch&) = delete;
  bool saw_anything() {
    char events[4096];
    return ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};

// Opens a path as any program would, to show that the watch sees it.
void open_as_a_program_would(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  EXPECT_GE(fd, 0) << path;
  ::close(fd);
}

// Nothing but a regular file is ever opened to find out what it is: no
// terminal's other end is opened, no FIFO's writer let go.
TEST(WhatTheNamesLeadTo, ATerminalOrAFifoAsTheRatingFileIsNeverOpened) {
  pseudo_terminal terminal;
  for (const std::string& target : {terminal.other_end(), std::string("fifo")}) {
    SCOPED_TRACE(target);
    testing::working_directory dir;
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    ASSERT_EQ(::symlink(target.c_str(), "RATING.TXT"), 0);
    open_watch watch(target, IN_OPEN);
    EXPECT_EQ(in_child_within(2, [] { return run_code(); }), 5);
    EXPECT_FALSE(watch.saw_anything());
    open_as_a_program_would(target);
    EXPECT_TRUE(watch.saw_anything());
  }
}

// A ptmx of a terminal instance of the test's own, so that no other
// program's terminals show among its entries.
TEST(WhatTheNamesLeadTo, APtmxAsTheRatingFileAllocatesNoTerminal) {
  testing::working_directory dir;
  const int status = in_mount_namespace([] {
    ::mkdir("pts", 0755);
    if (::mount("devpts", "pts", "devpts", 0, "newinstance,ptmxmode=0666") != 0) {
      return no_mount_namespace;
    }
    if (::symlink("pts/ptmx", "RATING.TXT") != 0) return 90;
    open_watch watch("pts", IN_CREATE);
    if (run_code() != 5) return 91;
    if (watch.saw_anything()) return 92;
    const int fd = ::open("pts/ptmx", O_RDWR | O_NOCTTY);
    const bool seen = watch.saw_anything();  // while the terminal is there
    ::close(fd);
    return seen ? 0 : 93;
  });
  if (status == no_mount_namespace) {
    GTEST_SKIP() << "no terminal instance may be mounted here, as root or in a user namespace";
  }
  EXPECT_EQ(status, 0);
}

// The kernel's files are regular files of size 0 whose reading may consume
// what they show (/proc/kmsg takes the messages it gives, and then waits):
// refused unread.
TEST(WhatTheNamesLeadTo, AKernelFileAsTheRatingFileIsRefusedUnread) {
  {
    testing::working_directory dir;
    ASSERT_EQ(::symlink("/proc/self/status", "RATING.TXT"), 0);
    EXPECT_EQ(in_child_within(5, [] { return run_code(); }), 5);
  }
  constexpr int unread_bytes = 9;  // SYSLOG_ACTION_SIZE_UNREAD
  if (::klogctl(unread_bytes, nullptr, 0) < 0) GTEST_SKIP() << "the kernel log is not ours here";
  // A message of the test's own, so that there is one to take.
  write_file("/dev/kmsg", "kvalmark: a message no run reads\n");
  const int unread = ::klogctl(unread_bytes, nullptr, 0);
  ASSERT_GT(unread, 0);
  testing::working_directory dir;
  ASSERT_EQ(::symlink("/proc/kmsg", "RATING.TXT"), 0);
  EXPECT_EQ(in_child_within(5, [] { return run_code(); }), 5);
  EXPECT_GE(::klogctl(unread_bytes, nullptr, 0), unread);
}

// ---- the nth system call of each kind failing in turn ---------------------

// The nth call of one kind answers EIO.
class nth_failing_calls final : public answering_calls {
 public:
  nth_failing_calls(system_call kind, int n) : kind_(kind), n_(n) {}
  bool struck() const { return struck_; }
  int made(system_call kind) const { return made_[static_cast<std::size_t>(kind)]; }

 protected:
  int errno_for(system_call kind) override {
    const int n = ++made_[static_cast<std::size_t>(kind)];
    if (kind != kind_ || n != n_) return 0;
    struck_ = true;
    return EIO;
  }

 private:
  system_call kind_;
  int n_;
  bool struck_ = false;
  std::array<int, static_cast<std::size_t>(system_call::kinds)> made_{};
};

std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

// As the loop over the seam's calls, one layer down, where the links, the
// folders and the file systems are looked at: the rating file through a
// link, the result file there before. After each run: a failure reported
// with its message (a call the layer can do without may fail unseen, and the
// run is then whole), the result as it was or whole blocks of it, no
// descriptor left open, and the next run sound. The calls a run does
// without, each kind's count: the two names looked up at once (the folder
// is listed instead), the locks (a file system without them keeps no one
// out), the write of several blocks (made again block by block), and the
// closing of descriptors the files were only looked at through.
TEST(SystemFaultLoop, TheNthSystemCallOfEachKindFailsInTurnUntilARunMeetsNone) {
  testing::working_directory dir;
  const std::string rating =
      crlf_lines({"Player A", "1850", "1 1900", "0 1700", "#", "Player B", "1700", "#", "Player C",
                  "1600", "x 1850", "#", "Player D", "1500", "#", "Player E", "1400", "#"});
  const auto fresh = [&] {
    write_file("data.txt", rating);
    std::filesystem::remove("RATING.TXT");
    ASSERT_EQ(::symlink("data.txt", "RATING.TXT"), 0);
    write_file("RESULTAT.TXT", "old contents");
  };
  fresh();
  ASSERT_EQ(testing::run_error_of(), testing::run_error{});
  const std::string complete = read_file("RESULTAT.TXT");
  ASSERT_GT(complete.size(), 256u);
  nth_failing_calls counted(system_call::kinds, 0);
  fresh();
  {
    posix_fileops ops(counted);
    ASSERT_EQ(testing::run_error_of(ops), testing::run_error{});
  }
  const std::size_t descriptors = open_descriptors();
  std::array<int, static_cast<std::size_t>(system_call::kinds)> absorbed{};
  for (std::size_t k = 0; k < static_cast<std::size_t>(system_call::kinds); ++k) {
    const auto kind = static_cast<system_call>(k);
    int struck = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(system_call_names[k]) + ", call " + std::to_string(n));
      ASSERT_LT(n, 100) << "the runs never stop meeting the fault";
      fresh();
      nth_failing_calls calls(kind, n);
      posix_fileops ops(calls);
      const testing::run_error error = testing::run_error_of(ops);
      const std::string left = read_file("RESULTAT.TXT");
      EXPECT_EQ(open_descriptors(), descriptors) << "a descriptor is still open";
      if (!calls.struck()) {
        EXPECT_EQ(error, testing::run_error{});
        EXPECT_EQ(left, complete);
        break;
      }
      ++struck;
      if (error.code == 0) {
        ++absorbed[k];
        EXPECT_EQ(left, complete) << "a failure reported as success";
      } else {
        EXPECT_TRUE(error.code == iocode::read_fault || error.code == iocode::write_fault)
            << error.code;
        EXPECT_EQ(error.message, iomessage(error.code));
        EXPECT_TRUE(error.file == "RATING.TXT" || error.file == "RESULTAT.TXT") << error.file;
        EXPECT_TRUE(left == "old contents" ||
                    (left.size() <= complete.size() &&
                     (left.size() % 128 == 0 || left.size() == complete.size()) &&
                     complete.compare(0, left.size(), left) == 0))
            << left.size() << " bytes left";
      }
      fresh();
      EXPECT_EQ(testing::run_error_of(), testing::run_error{}) << "the next run";
      EXPECT_EQ(read_file("RESULTAT.TXT"), complete);
    }
    // Every kind a sound run makes was failed, each in its turn.
    EXPECT_EQ(struck, counted.made(kind)) << system_call_names[k];
  }
  // clang-format off
  //                                        openat fstat fstatat fstatfs readlinkat flock read write ftruncate lseek close list_directory
  const decltype(absorbed) done_without = {{0,     0,    2,      0,      0,         2,    0,   1,    0,        0,    4,    0}};
  // clang-format on
  EXPECT_EQ(absorbed, done_without);
}

}  // namespace
}  // namespace kvalmark
