#pragma once

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "fileops.hpp"

namespace kvalmark {

// The POSIX system calls that the file layer makes, one virtual each, so that
// a test can make any of them answer any errno, EINTR included. Each answers
// what the call does, with -errno in place of -1 and errno.
class posix_calls {
 public:
  virtual ~posix_calls() = default;
  virtual int openat(int dir, const char* path, int flags, mode_t mode) = 0;
  virtual int fstat(int fd, struct stat& info) = 0;
  virtual int fstatat(int dir, const char* path, struct stat& info, int flags) = 0;
  virtual int fstatfs(int fd, struct statfs& info) = 0;
  // The link's target, whole; with an empty path, of the link `dir` is open on.
  virtual int readlinkat(int dir, const char* path, std::string& target) = 0;
  virtual uid_t effective_user() = 0;
  virtual int flock(int fd, int operation) = 0;
  virtual ssize_t read(int fd, char* buffer, size_t size) = 0;
  virtual ssize_t write(int fd, const char* data, size_t size) = 0;
  virtual int ftruncate(int fd, off_t length) = 0;
  virtual off_t lseek(int fd, off_t offset, int whence) = 0;
  virtual int close(int fd) = 0;
  // The entries of a directory (opendir, readdir, closedir).
  virtual int list_directory(const char* path, std::vector<std::string>& names) = 0;
};

posix_calls& system_posix_calls();

// The file calls whose errno the mapping below distinguishes.
enum class posix_call { open, read, write, truncate, close };

// The Windows system error code that shares the errno's meaning for that call;
// 31 (a general failure) where there is none.
int iocode_from_errno(posix_call call, int err);

// The file layer on POSIX. Share rules among programs that honour locks: a
// shared flock while the rating file is read, an exclusive one while the
// result file is held, neither waited for. The rating file must be a regular
// file on a file system that holds files, looked at before it is opened; the
// result a regular file or a character device; no open, read or write ever
// waits: one that would ends the run. Every symbolic link met on the way to
// either file, folders' included, is followed only when it is the running
// user's or its folder owner's, as the kernel's protected_symlinks rule has
// it in sticky world-writable folders, here in every folder. An existing
// result in a sticky world-writable folder must be the running user's or the
// folder owner's, as protected_regular has it.
class posix_fileops final : public fileops {
 public:
  explicit posix_fileops(posix_calls& calls) : calls_(calls) {}

  std::string resolve_name(const std::string& wanted) override;
  file_error open_read(const std::string& path, file_handle& file) override;
  file_error create(const std::string& path, const file_to_spare& spare,
                    file_handle& file) override;
  file_error identify(file_handle file, file_identity& identity) override;
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override;
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override;
  file_error truncate(file_handle file, std::int64_t length) override;
  file_error seek(file_handle file, std::int64_t offset, seek_to where,
                  std::int64_t& position) override;
  file_error close(file_handle file) override;
  void* program_memory(std::size_t bytes) override;
  file_error inspect(const std::string& path, entry_status& status) override;
  file_error create_new(const std::string& path, file_handle& file) override;
  file_error sync(file_handle file) override;
  file_error replace(const std::string& from, const std::string& to) override;
  file_error remove(const std::string& path) override;
  file_error make_directory(const std::string& path) override;
  file_error hold(const std::string& path, file_handle& file) override;

 private:
  int open_retrying(int dir, const char* path, int flags);
  file_error lock(int fd, int operation);
  file_error open_judging_links(const std::string& path, int flags, int& fd, struct stat& folder);
  file_error judged_link_target(int dir, int link, std::string& target);
  file_error reopen_for_reading(int look, int& fd);
  using named_step = std::function<file_error(int dir, const std::string& name)>;
  file_error in_folder_of(const std::string& path, const named_step& step);
  file_error check_result(int fd, const struct stat& folder, const file_to_spare& spare,
                          bool& regular);
  file_error spared_by_name(const std::string& name, const file_identity& result);

  posix_calls& calls_;
};

}  // namespace kvalmark
