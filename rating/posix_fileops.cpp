#include "posix_fileops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <utility>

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
  int openat(int dir, const char* path, int flags, mode_t mode) override {
    return or_errno(::openat(dir, path, flags, mode));
  }
  int fstat(int fd, struct stat& info) override { return or_errno(::fstat(fd, &info)); }
  int fstatat(int dir, const char* path, struct stat& info, int flags) override {
    return or_errno(::fstatat(dir, path, &info, flags));
  }
  int readlinkat(int dir, const char* path, std::string& target) override {
    char text[PATH_MAX];  // the longest target the system keeps, and one more
    const ssize_t n = ::readlinkat(dir, path, text, sizeof text);
    if (n < 0) return -errno;
    if (static_cast<std::size_t>(n) == sizeof text) return -ENAMETOOLONG;
    target.assign(text, static_cast<std::size_t>(n));
    return 0;
  }
  uid_t effective_user() override { return ::geteuid(); }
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

// EAGAIN from an open is a lease: another program's hold on the file.
file_error failure(posix_call call, int err) {
  const bool leased = call == posix_call::open && err == EAGAIN;
  return {iocode_from_errno(call, err), err,
          leased ? share_conflict::another_program : share_conflict::none};
}

bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
  });
}

int fd_of(file_handle file) { return static_cast<int>(file); }

// No open waits (on a FIFO without its other end, say), and no read or write
// after it: one that would block fails with EAGAIN instead.
constexpr int never_wait = O_NONBLOCK | O_CLOEXEC;
// Links followed from the result's name before the run gives up, as the
// system does after 40.
constexpr int most_links = 40;

// A descriptor the layer closes however it leaves.
class owned_fd {
 public:
  owned_fd(posix_calls& calls, int fd) : calls_(calls), fd_(fd) {}
  ~owned_fd() {
    if (fd_ >= 0) calls_.close(fd_);
  }
  owned_fd(const owned_fd&) = delete;
  owned_fd& operator=(const owned_fd&) = delete;
  int get() const noexcept { return fd_; }
  int release() noexcept { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) calls_.close(fd_);
    fd_ = fd;
  }

 private:
  posix_calls& calls_;
  int fd_;
};

// A path's folder and its last name.
std::pair<std::string, std::string> folder_and_name(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

file_identity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

constexpr file_error same_file{iocode::sharing_violation, 0, share_conflict::same_file};
constexpr file_error access_denied{iocode::access_denied, 0};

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
    // Opening: a lease of another program's, which a run does not wait for.
    // Reading or writing: the call would wait (a terminal, a pipe, a kernel
    // log), which a run never does.
    case EAGAIN:
      switch (call) {
        case posix_call::open: return iocode::sharing_violation;
        case posix_call::read:
        case posix_call::write: return iocode::access_denied;
        default: return iocode::lock_violation;
      }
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
  if (calls_.fstatat(AT_FDCWD, wanted.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0) return wanted;
  std::vector<std::string> names;
  if (calls_.list_directory(".", names) < 0) return wanted;
  // The first case variant in byte order, whatever order the directory lists.
  std::optional<std::string> best;
  for (auto& name : names) {
    if (equal_ignoring_ascii_case(name, wanted) && (!best || name < *best)) best = std::move(name);
  }
  return best.value_or(wanted);
}

int posix_fileops::open_retrying(int dir, const char* path, int flags) {
  return retry_interrupted([&] { return calls_.openat(dir, path, flags, 0666); });
}

// A file system without flock keeps no one out, like a program taking no locks.
file_error posix_fileops::lock(int fd, int operation) {
  const int locked = retry_interrupted([&] { return calls_.flock(fd, operation | LOCK_NB); });
  if (locked == -EWOULDBLOCK) {
    return {iocode::sharing_violation, EWOULDBLOCK, share_conflict::another_program};
  }
  return {};
}

// Only a regular file has an end a run is sure to reach: a device, a FIFO
// or a socket could feed it for ever or keep it waiting.
file_error posix_fileops::open_read(const std::string& path, file_handle& file) {
  file = no_file;
  owned_fd fd(calls_, open_retrying(AT_FDCWD, path.c_str(), O_RDONLY | never_wait));
  if (fd.get() < 0) return failure(posix_call::open, -fd.get());
  struct stat info {};
  if (const int r = calls_.fstat(fd.get(), info); r < 0) return failure(posix_call::open, -r);
  if (S_ISDIR(info.st_mode)) return failure(posix_call::open, EISDIR);
  if (!S_ISREG(info.st_mode)) return access_denied;
  if (const file_error error = lock(fd.get(), LOCK_SH)) return error;
  file = fd.release();
  return {};
}

// Opened, it is compared with the open rating file before it is locked, so
// that the run's own lock on that file does not pass for another program's.
// Locked, it is compared with what the rating file's name leads to now and
// emptied at once: a rename between that look-up and the emptying is the
// only change of names the run cannot see, and the system offers no call
// that would close it.
file_error posix_fileops::create(const std::string& path, const file_to_spare& spare,
                                 file_handle& file) {
  file = no_file;
  int opened = -1;
  if (const file_error error = open_result(path, opened)) return error;
  owned_fd fd(calls_, opened);
  bool regular = false;
  if (const file_error error = check_result(fd.get(), spare, regular)) return error;
  if (regular) {
    const int r = retry_interrupted([&] { return calls_.ftruncate(fd.get(), 0); });
    if (r < 0) return failure(posix_call::truncate, -r);
  }
  file = fd.release();
  return {};
}

file_error posix_fileops::check_result(int fd, const file_to_spare& spare, bool& regular) {
  struct stat info {};
  if (const int r = calls_.fstat(fd, info); r < 0) return failure(posix_call::open, -r);
  regular = S_ISREG(info.st_mode);
  if (!regular && !S_ISCHR(info.st_mode)) return access_denied;
  // Read-only, like the read-only attribute: refused for root as well.
  if (regular && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return access_denied;
  const file_identity result = identity_of(info);
  if (spare.open == result) return same_file;
  if (const file_error error = lock(fd, LOCK_EX)) return error;
  return spared_by_name(spare.name, result);
}

// A name that leads nowhere now cannot lead to the result.
file_error posix_fileops::spared_by_name(const std::string& name, const file_identity& result) {
  if (name.empty()) return {};
  struct stat info {};
  const int r = calls_.fstatat(AT_FDCWD, name.c_str(), info, 0);
  if (r == -ENOENT || r == -ENOTDIR) return {};
  if (r < 0) return failure(posix_call::open, -r);
  return identity_of(info) == result ? same_file : file_error{};
}

// The result's name, with no link followed by the system: a link in its
// place is examined through a descriptor of its own, and the target that
// link holds is opened after, by the same rule. So what is decided on is
// what is opened, however the folder changes meanwhile.
file_error posix_fileops::open_result(const std::string& path, int& fd) {
  auto [folder, name] = folder_and_name(path);
  owned_fd dir(calls_, open_retrying(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return failure(posix_call::open, -dir.get());
  for (int links = 0;; ++links) {
    fd = open_retrying(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | never_wait);
    if (fd >= 0) return {};
    if (fd != -ELOOP || links == most_links) return failure(posix_call::open, -fd);
    std::string target;
    if (const file_error error = safe_link_target(dir.get(), name, target)) return error;
    auto [target_folder, target_name] = folder_and_name(target);
    const int next =
        open_retrying(dir.get(), target_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) return failure(posix_call::open, -next);
    dir.reset(next);
    name = std::move(target_name);
  }
}

// The target of the link `name` in `dir`, when the link is the running
// user's or the folder owner's; anyone else's is refused. Should the name be
// no link any more, the target is the name itself, opened again.
file_error posix_fileops::safe_link_target(int dir, const std::string& name, std::string& target) {
  owned_fd link(calls_, open_retrying(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (link.get() < 0) return failure(posix_call::open, -link.get());
  struct stat link_info {};
  struct stat folder_info {};
  if (const int r = calls_.fstatat(link.get(), "", link_info, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
      r < 0) {
    return failure(posix_call::open, -r);
  }
  if (!S_ISLNK(link_info.st_mode)) {
    target = name;
    return {};
  }
  if (const int r = calls_.fstat(dir, folder_info); r < 0) return failure(posix_call::open, -r);
  if (link_info.st_uid != calls_.effective_user() && link_info.st_uid != folder_info.st_uid) {
    return access_denied;
  }
  if (const int r = calls_.readlinkat(link.get(), "", target); r < 0) {
    return failure(posix_call::open, -r);
  }
  return {};
}

file_error posix_fileops::identify(file_handle file, file_identity& identity) {
  struct stat info {};
  if (const int r = calls_.fstat(fd_of(file), info); r < 0) return failure(posix_call::open, -r);
  identity = identity_of(info);
  return {};
}

file_error posix_fileops::read(file_handle file, char* buffer, std::size_t size, std::size_t& got) {
  const ssize_t n = retry_interrupted([&] { return calls_.read(fd_of(file), buffer, size); });
  got = n < 0 ? 0 : static_cast<std::size_t>(n);
  return n < 0 ? failure(posix_call::read, static_cast<int>(-n)) : file_error{};
}

// A short count is followed up, so that it only ever means a full disk: a
// device that takes part and would wait for the rest (a terminal no one
// reads) fails the write as one that would wait from the start.
file_error posix_fileops::write(file_handle file, const char* data, std::size_t size,
                                std::size_t& taken) {
  taken = 0;
  while (taken < size) {
    const ssize_t n =
        retry_interrupted([&] { return calls_.write(fd_of(file), data + taken, size - taken); });
    if (n < 0) {
      if (taken == 0 || n == -EAGAIN) return failure(posix_call::write, static_cast<int>(-n));
      break;
    }
    if (n == 0) break;
    taken += static_cast<std::size_t>(n);
  }
  return {};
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
