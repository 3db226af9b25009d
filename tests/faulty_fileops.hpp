#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "fileops.hpp"

namespace kvalmark::testing {

enum class file_call { open_read, create_write, read, write, close };

// The real file calls, except that the nth call of one kind can be made to
// fail with a chosen errno, or, for a write, to take only part of the data.
class faulty_fileops final : public fileops {
 public:
  struct fault {
    file_call kind;
    int nth;               // from 1
    int error = 0;         // the errno to answer
    bool partial = false;  // a write that takes only part of its data
  };

  void arm(fault f) {
    fault_ = f;
    counts_ = {};
  }
  void disarm() { fault_.reset(); }
  // Answers at most this many bytes per read, so that a read call can be
  // aimed at a particular place in the file.
  void limit_reads(std::size_t bytes) { read_limit_ = bytes; }
  int calls(file_call kind) const { return counts_[static_cast<int>(kind)]; }
  std::size_t open_files() const { return open_.size(); }

  int open_read(const char* path) override {
    if (hit(file_call::open_read)) return -fault_->error;
    return track(real().open_read(path));
  }
  int create_write(const char* path) override {
    if (hit(file_call::create_write)) return -fault_->error;
    return track(real().create_write(path));
  }
  std::int64_t read(int fd, char* buffer, std::size_t size) override {
    if (hit(file_call::read)) return -fault_->error;
    return real().read(fd, buffer, size < read_limit_ ? size : read_limit_);
  }
  std::int64_t write(int fd, const char* data, std::size_t size) override {
    if (hit(file_call::write)) {
      if (!fault_->partial) return -fault_->error;
      return real().write(fd, data, size / 2);
    }
    return real().write(fd, data, size);
  }
  int truncate(int fd, std::int64_t length) override { return real().truncate(fd, length); }
  int close(int fd) override {
    open_.erase(fd);
    const int result = real().close(fd);
    if (hit(file_call::close)) return -fault_->error;
    return result;
  }

 private:
  static fileops& real() { return system_fileops(); }
  bool hit(file_call kind) {
    const int n = ++counts_[static_cast<int>(kind)];
    return fault_ && fault_->kind == kind && fault_->nth == n;
  }
  int track(int fd) {
    if (fd >= 0) open_.insert(fd);
    return fd;
  }

  std::optional<fault> fault_;
  std::array<int, 5> counts_{};
  std::size_t read_limit_ = std::numeric_limits<std::size_t>::max();
  std::set<int> open_;
};

}  // namespace kvalmark::testing
