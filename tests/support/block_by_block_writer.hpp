#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileops.hpp"
#include "ioerror.hpp"

namespace kvalmark::testing {

// The plain writer that passes each 128-byte block to the file the moment it
// fills, a failing block recorded as the pending failure. What the result
// file holds after any failure is defined by what this one leaves.
class block_by_block_writer {
 public:
  static constexpr std::size_t block_size = 128;

  block_by_block_writer(fileops& ops, iostatus& status) : ops_(ops), status_(status) {}
  ~block_by_block_writer() {
    if (file_ != no_file) ops_.close(file_);
  }
  block_by_block_writer(const block_by_block_writer&) = delete;
  block_by_block_writer& operator=(const block_by_block_writer&) = delete;

  void create(const std::string& path) {
    if (const file_error error = ops_.create(path, {}, file_)) status_.fail(error);
  }
  // Nothing is gathered: every block went to the file as it filled.
  void pass_blocks() {}
  void write_text(std::string_view bytes) {
    for (char c : bytes) {
      block_.push_back(c);
      if (block_.size() == block_size) pass_block();
    }
  }
  void check() { status_.check(); }
  void close() {
    if (!block_.empty() && !pass_block()) return;  // the file stays open
    const file_error error = ops_.close(file_);
    file_ = no_file;
    if (error) status_.fail(error);
  }

 private:
  bool pass_block() {
    std::size_t taken = 0;
    const file_error error = ops_.write(file_, block_.data(), block_.size(), taken);
    const std::size_t size = block_.size();
    block_.clear();
    if (error) {
      status_.fail(error);
      return false;
    }
    if (taken < size) {
      ops_.truncate(file_, passed_);
      status_.fail(iocode::disk_full);
      return false;
    }
    passed_ += static_cast<std::int64_t>(size);
    return true;
  }

  fileops& ops_;
  iostatus& status_;
  file_handle file_ = no_file;
  std::vector<char> block_;
  std::int64_t passed_ = 0;
};

}  // namespace kvalmark::testing
