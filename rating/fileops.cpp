#include "fileops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace kvalmark {
namespace {

template <typename Call>
auto retry(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// POSIX has no share modes: the files are opened normally, and other
// programs may read or write them while a run holds them.
class posix_fileops final : public fileops {
 public:
  int open_read(const char* path) override {
    const int fd = retry([&] { return ::open(path, O_RDONLY | O_CLOEXEC); });
    if (fd < 0) return -errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      const int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
      ::close(fd);
      return -err;
    }
    return fd;
  }

  int create_write(const char* path) override {
    struct stat info {};
    if (::stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      return -EACCES;  // read-only, like the read-only attribute
    }
    const int fd =
        retry([&] { return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    return fd < 0 ? -errno : fd;
  }

  std::int64_t read(int fd, char* buffer, std::size_t size) override {
    const auto n = retry([&] { return ::read(fd, buffer, size); });
    return n < 0 ? -errno : n;
  }

  std::int64_t write(int fd, const char* data, std::size_t size) override {
    const auto n = retry([&] { return ::write(fd, data, size); });
    return n < 0 ? -errno : n;
  }

  int truncate(int fd, std::int64_t length) override {
    return ::ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : -errno;
  }

  // Linux releases the descriptor even when close reports an error, so a
  // close is never retried.
  int close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }
};

bool equal_ignoring_ascii_case(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i == b.size()) return false;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return i == b.size();
}

struct directory_closer {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::optional<std::string> first_case_variant(const std::string& wanted) {
  std::unique_ptr<DIR, directory_closer> dir(::opendir("."));
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (equal_ignoring_ascii_case(entry->d_name, wanted) && (!best || entry->d_name < *best)) {
      best = entry->d_name;
    }
  }
  return best;
}

}  // namespace

fileops& system_fileops() {
  static posix_fileops ops;
  return ops;
}

std::string resolve_file_name(const std::string& wanted) {
  struct stat info {};
  if (::lstat(wanted.c_str(), &info) == 0) return wanted;
  return first_case_variant(wanted).value_or(wanted);
}

}  // namespace kvalmark
