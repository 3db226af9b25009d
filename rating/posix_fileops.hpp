#pragma once

#include <sys/stat.h>
#include <sys/types.h>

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
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual int fstat(int fd, struct stat& info) = 0;
  virtual int lstat(const char* path, struct stat& info) = 0;
  virtual int set_blocking(int fd) = 0;  // clears O_NONBLOCK
  virtual int flock(int fd, int operation) = 0;
  virtual ssize_t read(int fd, char* buffer, size_t size) = 0;
  virtual ssize_t write(int fd, const char* data, size_t size) = 0;
  virtual int ftruncate(int fd, off_t length) = 0;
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
// result file is held, neither waited for. Only regular files and character
// devices are opened, and none is waited on.
class posix_fileops final : public fileops {
 public:
  explicit posix_fileops(posix_calls& calls) : calls_(calls) {}

  std::string resolve_name(const std::string& wanted) override;
  file_error open_read(const std::string& path, file_handle& file) override;
  file_error open_write(const std::string& path, file_handle& file) override;
  file_error identify(file_handle file, file_identity& identity) override;
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override;
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override;
  file_error truncate(file_handle file, std::int64_t length) override;
  file_error close(file_handle file) override;

 private:
  file_error open_checked(const std::string& path, int flags, int lock, file_handle& file);
  file_error prepare_opened(int fd, int flags, int lock);

  posix_calls& calls_;
};

}  // namespace kvalmark
