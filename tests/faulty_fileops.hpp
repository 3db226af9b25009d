#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "fileops.hpp"

namespace kvalmark::testing {

enum class file_call { open_read, open_write, read, write, close };

// The real file calls, except that the nth call of one kind can be made to
// fail with a chosen error, or, for a write, to take only part of the data.
class faulty_fileops final : public fileops {
 public:
  struct fault {
    file_call kind;
    int nth;                // from 1
    file_error error = {};  // what to answer
    bool partial = false;   // a write that takes only part of its data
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

  std::string resolve_name(const std::string& wanted) override {
    return real().resolve_name(wanted);
  }
  file_error open_read(const std::string& path, file_handle& file) override {
    if (hit(file_call::open_read)) return fault_->error;
    const file_error error = real().open_read(path, file);
    return track(error, file);
  }
  file_error open_write(const std::string& path, file_handle& file) override {
    if (hit(file_call::open_write)) return fault_->error;
    const file_error error = real().open_write(path, file);
    return track(error, file);
  }
  file_error identify(file_handle file, file_identity& identity) override {
    return real().identify(file, identity);
  }
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    if (hit(file_call::read)) return fault_->error;
    return real().read(file, buffer, size < read_limit_ ? size : read_limit_, got);
  }
  file_error write(file_handle file, const char* data, std::size_t size,
                   std::size_t& taken) override {
    if (hit(file_call::write)) {
      if (!fault_->partial) return fault_->error;
      return real().write(file, data, size / 2, taken);
    }
    return real().write(file, data, size, taken);
  }
  file_error truncate(file_handle file, std::int64_t length) override {
    return real().truncate(file, length);
  }
  file_error close(file_handle file) override {
    open_.erase(file);
    const file_error result = real().close(file);
    if (hit(file_call::close)) return fault_->error;
    return result;
  }

 private:
  static fileops& real() { return system_fileops(); }
  bool hit(file_call kind) {
    const int n = ++counts_[static_cast<int>(kind)];
    return fault_ && fault_->kind == kind && fault_->nth == n;
  }
  file_error track(file_error error, file_handle file) {
    if (!error) open_.insert(file);
    return error;
  }

  std::optional<fault> fault_;
  std::array<int, 5> counts_{};
  std::size_t read_limit_ = std::numeric_limits<std::size_t>::max();
  std::set<file_handle> open_;
};

}  // namespace kvalmark::testing
