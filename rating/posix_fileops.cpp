#include "posix_fileops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ioerror.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define KVALMARK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KVALMARK_LEAK_CHECKED 1
#endif
#endif
#ifdef KVALMARK_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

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
  int fstatfs(int fd, struct statfs& info) override { return or_errno(::fstatfs(fd, &info)); }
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
  off_t lseek(int fd, off_t offset, int whence) override {
    return or_errno(::lseek(fd, offset, whence));
  }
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

// How a folder or a name on the way is looked at: without opening it.
constexpr int look_only = O_PATH | O_CLOEXEC;
constexpr int folder_only = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The names of `path` onto `pending`, the first on top; a path that ends in
// a folder ("/", "dir/") ends in ".", the folder itself.
void push_names(const std::string& path, std::vector<std::string>& pending) {
  const std::size_t below = pending.size();
  if (path.ends_with('/')) pending.emplace_back(".");
  for (std::size_t end = path.size(); end > 0;) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (end > begin && path.compare(begin, end - begin, ".") != 0) {
      pending.emplace_back(path, begin, end - begin);
    }
    end = slash == std::string::npos ? 0 : slash;
  }
  if (pending.size() == below && !path.empty()) pending.emplace_back(".");
}

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

file_identity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
          nanoseconds(info.st_ctim)};
}

// One file, whatever the mounts: through two whose devices differ (an
// overlay and its upper layer, say) the same inode with the same size and
// times to the nanosecond; a false match only refuses a run. An overlay that
// numbers its inodes anew (xino) escapes this, as would any mount that gives
// one file two inode numbers.
bool one_file(const file_identity& a, const file_identity& b) {
  if (a.index != b.index) return false;
  return a.device == b.device ||
         (a.size == b.size && a.modified_ns == b.modified_ns && a.changed_ns == b.changed_ns);
}

// Two that linux/magic.h does not name.
constexpr unsigned long configfs_magic = 0x62656570;
constexpr unsigned long fusectl_magic = 0x65735543;

// The kernel's own interfaces, whose regular files are no files: reading
// one may consume what it shows (/proc/kmsg) or wait for ever.
bool holds_no_files(const struct statfs& info) {
  switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case configfs_magic:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case fusectl_magic:
    case BINFMTFS_MAGIC: return true;
    default: return false;
  }
}

// protected_regular's rule: in a sticky world-writable folder, only the
// running user's or the folder owner's file is opened to be written.
bool planted_by_another(const struct stat& file, const struct stat& folder, uid_t user) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return shared && file.st_uid != user && file.st_uid != folder.st_uid;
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

// Taken in order, each closed one gets the lowest descriptor free: its own.
// Opened the other way round (input for writing, output for reading), as
// gnulib's stdopen does, so that a stream closed still fails as closed
// (EBADF) and output that goes nowhere is still told.
bool open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

// Asked for a piece more than needed, the part before the first aligned
// piece and after the last given back.
void* posix_fileops::program_memory(std::size_t bytes) {
  const std::size_t size =
      (bytes + memory_piece_bytes - 1) / memory_piece_bytes * memory_piece_bytes;
  void* const asked = ::mmap(nullptr, size + memory_piece_bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (asked == MAP_FAILED) throw std::bad_alloc();
  auto* const start = static_cast<char*>(asked);
  const std::size_t head =
      (memory_piece_bytes - reinterpret_cast<std::uintptr_t>(start) % memory_piece_bytes) %
      memory_piece_bytes;
  if (head > 0) ::munmap(start, head);
  ::munmap(start + head + size, memory_piece_bytes - head);
  char* const region = start + head;
#ifdef KVALMARK_LEAK_CHECKED
  // The table's entries own the long names' rooms.
  __lsan_register_root_region(region, size);
#endif
  return region;
}

void prefer_large_pages(void* start, std::size_t bytes) {
  // Fails harmlessly where the kernel lacks transparent huge pages.
  ::madvise(start, bytes, MADV_HUGEPAGE);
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
// or a socket could feed it for ever or keep it waiting, and opening a
// device may do something of its own (allocate a terminal, raise a serial
// line's control lines). So the file is looked at first, and opened only
// when it is one, through the descriptor it was looked at by.
file_error posix_fileops::open_read(const std::string& path, file_handle& file) {
  file = no_file;
  int looked = -1;
  struct stat folder {};
  if (const file_error error = open_judging_links(path, look_only, looked, folder)) return error;
  owned_fd look(calls_, looked);
  struct stat info {};
  if (const int r = calls_.fstat(look.get(), info); r < 0) return failure(posix_call::open, -r);
  if (S_ISDIR(info.st_mode)) return failure(posix_call::open, EISDIR);
  if (!S_ISREG(info.st_mode)) return access_denied;
  struct statfs system {};
  if (const int r = calls_.fstatfs(look.get(), system); r < 0) {
    return failure(posix_call::open, -r);
  }
  if (holds_no_files(system)) return access_denied;
  int opened = -1;
  if (const file_error error = reopen_for_reading(look.get(), opened)) return error;
  owned_fd fd(calls_, opened);
  if (const file_error error = lock(fd.get(), LOCK_SH)) return error;
  file = fd.release();
  return {};
}

// The file a descriptor of O_PATH's is on, opened for reading by the link
// /proc keeps for that descriptor. Without /proc it cannot be done.
file_error posix_fileops::reopen_for_reading(int look, int& fd) {
  const std::string by_descriptor = "/proc/self/fd/" + std::to_string(look);
  fd = open_retrying(AT_FDCWD, by_descriptor.c_str(), O_RDONLY | never_wait);
  if (fd == -ENOENT) return {iocode::access_denied, ENOENT};
  return fd < 0 ? failure(posix_call::open, -fd) : file_error{};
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
  struct stat folder {};
  if (const file_error error =
          open_judging_links(path, O_WRONLY | O_CREAT | never_wait, opened, folder)) {
    return error;
  }
  owned_fd fd(calls_, opened);
  bool regular = false;
  if (const file_error error = check_result(fd.get(), folder, spare, regular)) return error;
  if (regular) {
    const int r = retry_interrupted([&] { return calls_.ftruncate(fd.get(), 0); });
    if (r < 0) return failure(posix_call::truncate, -r);
  }
  file = fd.release();
  return {};
}

file_error posix_fileops::check_result(int fd, const struct stat& folder,
                                       const file_to_spare& spare, bool& regular) {
  struct stat info {};
  if (const int r = calls_.fstat(fd, info); r < 0) return failure(posix_call::open, -r);
  regular = S_ISREG(info.st_mode);
  if (!regular && !S_ISCHR(info.st_mode)) return access_denied;
  // Read-only, like the read-only attribute: refused for root as well.
  if (regular && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return access_denied;
  if (regular && planted_by_another(info, folder, calls_.effective_user())) return access_denied;
  const file_identity result = identity_of(info);
  if (spare.open && one_file(*spare.open, result)) return same_file;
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
  return one_file(identity_of(info), result) ? same_file : file_error{};
}

// `path` opened with `flags`, its names taken one by one and none of its
// links followed by the system: each link met, a folder's or the last
// name's, is examined through a descriptor of its own and judged, and the
// target it holds is opened after, by the same rule. So what is decided on
// is what is opened, however the folders change meanwhile. `folder` is the
// folder the last name was opened in.
file_error posix_fileops::open_judging_links(const std::string& path, int flags, int& fd,
                                             struct stat& folder) {
  fd = -1;
  std::vector<std::string> pending;
  push_names(path, pending);
  if (pending.empty()) return failure(posix_call::open, ENOENT);
  owned_fd dir(calls_, open_retrying(AT_FDCWD, path.starts_with('/') ? "/" : ".", folder_only));
  if (dir.get() < 0) return failure(posix_call::open, -dir.get());
  for (int links = 0; !pending.empty();) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    // A link answers ELOOP to a last name opened for writing, and a
    // descriptor of its own to one looked at.
    owned_fd step(calls_,
                  open_retrying(dir.get(), name.c_str(), (last ? flags : look_only) | O_NOFOLLOW));
    if (step.get() == -ELOOP) {
      step.reset(open_retrying(dir.get(), name.c_str(), look_only | O_NOFOLLOW));
    }
    if (step.get() < 0) return failure(posix_call::open, -step.get());
    struct stat info {};
    if (const int r = calls_.fstat(step.get(), info); r < 0) return failure(posix_call::open, -r);
    if (S_ISLNK(info.st_mode)) {
      if (++links > most_links) return failure(posix_call::open, ELOOP);
      std::string target;
      if (const file_error error = judged_link_target(dir.get(), step.get(), target)) return error;
      if (target.starts_with('/')) {
        dir.reset(open_retrying(AT_FDCWD, "/", folder_only));
        if (dir.get() < 0) return failure(posix_call::open, -dir.get());
      }
      push_names(target, pending);
      if (pending.empty()) return failure(posix_call::open, ENOENT);
    } else if (last) {
      if (const int r = calls_.fstat(dir.get(), folder); r < 0) {
        return failure(posix_call::open, -r);
      }
      fd = step.release();
      return {};
    } else if (!S_ISDIR(info.st_mode)) {
      return failure(posix_call::open, ENOTDIR);
    } else {
      dir.reset(step.release());
    }
  }
  return failure(posix_call::open, ENOENT);
}

// The target of the link `link` in `dir`, when the link is the running
// user's or the folder owner's; anyone else's is refused.
file_error posix_fileops::judged_link_target(int dir, int link, std::string& target) {
  struct stat link_info {};
  struct stat folder_info {};
  if (const int r = calls_.fstatat(link, "", link_info, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
      r < 0) {
    return failure(posix_call::open, -r);
  }
  if (const int r = calls_.fstat(dir, folder_info); r < 0) return failure(posix_call::open, -r);
  if (link_info.st_uid != calls_.effective_user() && link_info.st_uid != folder_info.st_uid) {
    return access_denied;
  }
  if (const int r = calls_.readlinkat(link, "", target); r < 0) {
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

// A system that tells of no holes (EINVAL) has its only one at the end.
file_error posix_fileops::seek(file_handle file, std::int64_t offset, seek_to where,
                               std::int64_t& position) {
  position = 0;
  const int whence = where == seek_to::data   ? SEEK_DATA
                     : where == seek_to::hole ? SEEK_HOLE
                                              : SEEK_SET;
  off_t r = calls_.lseek(fd_of(file), static_cast<off_t>(offset), whence);
  if (r == -EINVAL && where != seek_to::offset) {
    r = where == seek_to::data ? calls_.lseek(fd_of(file), static_cast<off_t>(offset), SEEK_SET)
                               : calls_.lseek(fd_of(file), 0, SEEK_END);
  }
  // No data at or after the offset, or the offset past the end: the end.
  if (r == -ENXIO) r = calls_.lseek(fd_of(file), 0, SEEK_END);
  if (r < 0) return failure(posix_call::read, static_cast<int>(-r));
  position = r;
  return {};
}

// Linux releases the descriptor even when close reports an error, so a
// close is never made again.
file_error posix_fileops::close(file_handle file) {
  const int r = calls_.close(fd_of(file));
  return r < 0 ? failure(posix_call::close, -r) : file_error{};
}

// `step` made on the last name of `path` in its folder, the folder opened
// to look in with its links judged as every link on the way to a file is;
// the calls below never follow the last name themselves.
file_error posix_fileops::in_folder_of(const std::string& path, const named_step& step) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int opened = -1;
  struct stat outer {};
  if (const file_error error = open_judging_links(folder, folder_only, opened, outer)) {
    return error;
  }
  const owned_fd dir(calls_, opened);
  return step(dir.get(), name);
}

file_error posix_fileops::inspect(const std::string& path, entry_status& status) {
  status = {};
  const file_error error = in_folder_of(path, [&](int dir, const std::string& name) {
    struct stat info {};
    const int r = calls_.fstatat(dir, name.c_str(), info, AT_SYMLINK_NOFOLLOW);
    if (r == -ENOENT) return file_error{};
    if (r < 0) return failure(posix_call::open, -r);
    status.exists = true;
    status.link = S_ISLNK(info.st_mode);
    status.directory = S_ISDIR(info.st_mode);
    status.read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return file_error{};
  });
  // No folder, no file.
  if (error.code == iocode::file_not_found || error.code == iocode::path_not_found) return {};
  return error;
}

file_error posix_fileops::create_new(const std::string& path, file_handle& file) {
  file = no_file;
  return in_folder_of(path, [&](int dir, const std::string& name) {
    const int fd =
        open_retrying(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failure(posix_call::open, -fd);
    file = fd;
    return file_error{};
  });
}

file_error posix_fileops::sync(file_handle file) {
  const int r = retry_interrupted([&] { return or_errno(::fsync(fd_of(file))); });
  return r < 0 ? failure(posix_call::write, -r) : file_error{};
}

// The folder is synced too: without it the rename may not outlive a crash.
file_error posix_fileops::replace(const std::string& from, const std::string& to) {
  return in_folder_of(to, [&](int dir, const std::string& to_name) {
    return in_folder_of(from, [&](int from_dir, const std::string& from_name) {
      if (::renameat(from_dir, from_name.c_str(), dir, to_name.c_str()) != 0) {
        return failure(posix_call::write, errno);
      }
      const owned_fd readable(calls_, open_retrying(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (readable.get() < 0) return failure(posix_call::open, -readable.get());
      return sync(readable.get());
    });
  });
}

file_error posix_fileops::remove(const std::string& path) {
  return in_folder_of(path, [&](int dir, const std::string& name) {
    return ::unlinkat(dir, name.c_str(), 0) != 0 ? failure(posix_call::write, errno) : file_error{};
  });
}

file_error posix_fileops::make_directory(const std::string& path) {
  return in_folder_of(path, [&](int dir, const std::string& name) {
    return ::mkdirat(dir, name.c_str(), 0777) != 0 ? failure(posix_call::write, errno)
                                                   : file_error{};
  });
}

// Looked at before it is opened, as the rating file is, and never through a
// link. The run reads under a shared lock, which the exclusive one excludes
// both ways; rename ignores locks, so the old file can be replaced while held.
file_error posix_fileops::hold(const std::string& path, file_handle& file) {
  file = no_file;
  return in_folder_of(path, [&](int dir, const std::string& name) {
    const owned_fd look(calls_, open_retrying(dir, name.c_str(), look_only | O_NOFOLLOW));
    if (look.get() < 0) return failure(posix_call::open, -look.get());
    struct stat info {};
    if (const int r = calls_.fstat(look.get(), info); r < 0) return failure(posix_call::open, -r);
    if (S_ISDIR(info.st_mode)) return failure(posix_call::open, EISDIR);
    if (!S_ISREG(info.st_mode)) return access_denied;
    int readable = -1;
    if (const file_error error = reopen_for_reading(look.get(), readable)) return error;
    owned_fd fd(calls_, readable);
    if (const file_error error = lock(fd.get(), LOCK_EX)) return error;
    file = fd.release();
    return file_error{};
  });
}

}  // namespace kvalmark
