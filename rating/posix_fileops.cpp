#include "posix_fileops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "ioerror.hpp"

namespace kvalmark {
namespace {

template <typename Result>
Result or_errno(Result result) {
  return result < 0 ? static_cast<Result>(-errno) : result;
}

struct directory_closer {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

class real_posix_calls final : public posix_calls {
 public:
  int open(const char* path, int flags, mode_t mode) override {
    return or_errno(::open(path, flags, mode));
  }
  int fstat(int fd, struct stat& info) override { return or_errno(::fstat(fd, &info)); }
  int lstat(const char* path, struct stat& info) override { return or_errno(::lstat(path, &info)); }
  int set_blocking(int fd) override {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -errno;
    return or_errno(::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK));
  }
  int flock(int fd, int operation) override { return or_errno(::flock(fd, operation)); }
  ssize_t read(int fd, char* buffer, size_t size) override {
    return or_errno(::read(fd, buffer, size));
  }
  ssize_t write(int fd, const char* data, size_t size) override {
    return or_errno(::write(fd, data, size));
  }
  int ftruncate(int fd, off_t length) override { return or_errno(::ftruncate(fd, length)); }
  int close(int fd) override { return or_errno(::close(fd)); }
  int list_directory(const char* path, std::vector<std::string>& names) override {
    std::unique_ptr<DIR, directory_closer> dir(::opendir(path));
    if (!dir) return -errno;
    names.clear();
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
    return -errno;
  }
};

// A call interrupted by a signal before it did anything is made again.
template <typename Call>
auto retry_interrupted(Call call) {
  auto result = call();
  while (result == -EINTR) result = call();
  return result;
}

file_error failure(posix_call call, int err) { return {iocode_from_errno(call, err), err}; }

bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
  });
}

int fd_of(file_handle file) { return static_cast<int>(file); }

}  // namespace

posix_calls& system_posix_calls() {
  static real_posix_calls calls;
  return calls;
}

fileops& system_fileops() {
  static posix_fileops ops(system_posix_calls());
  return ops;
}

void ignore_file_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

// One row an errno; the calls named are those that answer it differently.
int iocode_from_errno(posix_call call, int err) {
  switch (err) {
    case ENOENT: return iocode::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return iocode::path_not_found;
    case EMFILE:
    case ENFILE: return iocode::too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return iocode::access_denied;
    // Without blocking, a FIFO with no reader or a socket cannot be opened.
    case ENXIO: return call == posix_call::open ? iocode::access_denied : iocode::general_failure;
    case EBADF: return iocode::invalid_handle;
    case ENOMEM: return iocode::not_enough_memory;
    case ENODEV: return iocode::not_ready;
    case EIO: return call == posix_call::read ? iocode::read_fault : iocode::write_fault;
    case EBUSY:
    case ETXTBSY: return iocode::sharing_violation;
    // A lease or a lock of another program's, which a run does not wait for.
    case EAGAIN:
      return call == posix_call::open ? iocode::sharing_violation : iocode::lock_violation;
    case EEXIST: return iocode::file_exists;
    case EINVAL: return iocode::invalid_parameter;
    case EOPNOTSUPP: return iocode::not_supported;
    case EPIPE: return iocode::no_data;
    case ENOSPC:
    case EDQUOT: return iocode::disk_full_system;
    case EFBIG:
    case EOVERFLOW: return iocode::file_too_large;
    default: return iocode::general_failure;
  }
}

std::string posix_fileops::resolve_name(const std::string& wanted) {
  struct stat info {};
  if (calls_.lstat(wanted.c_str(), info) == 0) return wanted;
  std::vector<std::string> names;
  if (calls_.list_directory(".", names) < 0) return wanted;
  // The first case variant in byte order, whatever order the directory lists.
  std::optional<std::string> best;
  for (auto& name : names) {
    if (equal_ignoring_ascii_case(name, wanted) && (!best || name < *best)) best = std::move(name);
  }
  return best.value_or(wanted);
}

// Opens without waiting (a FIFO would block), refuses anything but a regular
// file or a character device, takes the lock without waiting, and only then
// goes back to blocking I/O.
file_error posix_fileops::open_checked(const std::string& path, int flags, int lock,
                                       file_handle& file) {
  file = no_file;
  const int fd = retry_interrupted(
      [&] { return calls_.open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666); });
  if (fd < 0) return failure(posix_call::open, -fd);
  if (const file_error error = prepare_opened(fd, flags, lock)) {
    calls_.close(fd);
    return error;
  }
  file = fd;
  return {};
}

file_error posix_fileops::prepare_opened(int fd, int flags, int lock) {
  struct stat info {};
  if (const int r = calls_.fstat(fd, info); r < 0) return failure(posix_call::open, -r);
  if (S_ISDIR(info.st_mode)) return failure(posix_call::open, EISDIR);
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return {iocode::access_denied, 0};
  // Read-only, like the read-only attribute: refused for root as well.
  if ((flags & O_ACCMODE) != O_RDONLY && S_ISREG(info.st_mode) &&
      (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return {iocode::access_denied, 0};
  }
  // A file system without flock keeps no one out, like a program taking no locks.
  const int locked = retry_interrupted([&] { return calls_.flock(fd, lock | LOCK_NB); });
  if (locked == -EWOULDBLOCK) return {iocode::sharing_violation, EWOULDBLOCK};
  if (const int r = calls_.set_blocking(fd); r < 0) return failure(posix_call::open, -r);
  return {};
}

file_error posix_fileops::open_read(const std::string& path, file_handle& file) {
  return open_checked(path, O_RDONLY, LOCK_SH, file);
}

file_error posix_fileops::open_write(const std::string& path, file_handle& file) {
  return open_checked(path, O_WRONLY | O_CREAT, LOCK_EX, file);
}

file_error posix_fileops::identify(file_handle file, file_identity& identity) {
  struct stat info {};
  if (const int r = calls_.fstat(fd_of(file), info); r < 0) return failure(posix_call::open, -r);
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return {};
}

file_error posix_fileops::read(file_handle file, char* buffer, std::size_t size, std::size_t& got) {
  const ssize_t n = retry_interrupted([&] { return calls_.read(fd_of(file), buffer, size); });
  got = n < 0 ? 0 : static_cast<std::size_t>(n);
  return n < 0 ? failure(posix_call::read, static_cast<int>(-n)) : file_error{};
}

file_error posix_fileops::write(file_handle file, const char* data, std::size_t size,
                                std::size_t& taken) {
  const ssize_t n = retry_interrupted([&] { return calls_.write(fd_of(file), data, size); });
  taken = n < 0 ? 0 : static_cast<std::size_t>(n);
  return n < 0 ? failure(posix_call::write, static_cast<int>(-n)) : file_error{};
}

// Only a regular file has a length to cut; a device like /dev/null is left be.
file_error posix_fileops::truncate(file_handle file, std::int64_t length) {
  struct stat info {};
  if (const int r = calls_.fstat(fd_of(file), info); r < 0) {
    return failure(posix_call::truncate, -r);
  }
  if (!S_ISREG(info.st_mode)) return {};
  const int r =
      retry_interrupted([&] { return calls_.ftruncate(fd_of(file), static_cast<off_t>(length)); });
  return r < 0 ? failure(posix_call::truncate, -r) : file_error{};
}

// Linux releases the descriptor even when close reports an error, so a
// close is never made again.
file_error posix_fileops::close(file_handle file) {
  const int r = calls_.close(fd_of(file));
  return r < 0 ? failure(posix_call::close, -r) : file_error{};
}

}  // namespace kvalmark
