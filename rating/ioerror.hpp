#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "fileops.hpp"

namespace kvalmark {

// The codes the messages are keyed by: the Windows system error list, and
// the runtime's own 100, 101 and 106.
namespace iocode {
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int invalid_handle = 6;
inline constexpr int not_enough_memory = 8;
inline constexpr int not_ready = 21;
inline constexpr int write_fault = 29;
inline constexpr int read_fault = 30;
inline constexpr int general_failure = 31;
inline constexpr int sharing_violation = 32;
inline constexpr int lock_violation = 33;
inline constexpr int not_supported = 50;
inline constexpr int file_exists = 80;
inline constexpr int invalid_parameter = 87;
inline constexpr int read_beyond_end = 100;
inline constexpr int disk_full = 101;
inline constexpr int invalid_numeric_input = 106;
inline constexpr int disk_full_system = 112;
inline constexpr int file_too_large = 223;
inline constexpr int no_data = 232;
}  // namespace iocode

// The message shown for an I/O error code, without the full stop.
std::string iomessage(int code);
// Whether the code has a text of its own rather than "I/O error n": only
// those say nothing more that the system's own words could add to.
bool has_own_message(int code);

// The error that ends a run. `line` is the rating file's line (from 1) when
// the failure lies in that file, otherwise 0; `system_errno` the errno the
// system gave, where it gave one; `file` the name of the file that failed,
// as it was opened (empty when the run did not say).
class ioerror : public std::runtime_error {
 public:
  explicit ioerror(int code, std::int64_t line = 0, int system_errno = 0, std::string file = {});
  explicit ioerror(file_error error, std::int64_t line = 0, std::string file = {})
      : ioerror(error.code, line, error.system_errno, std::move(file)) {
    conflict_ = error.conflict;
  }
  int code() const noexcept { return code_; }
  std::int64_t line() const noexcept { return line_; }
  int system_errno() const noexcept { return system_errno_; }
  const std::string& file() const noexcept { return file_; }
  share_conflict conflict() const noexcept { return conflict_; }

 private:
  int code_;
  std::int64_t line_;
  int system_errno_;
  share_conflict conflict_ = share_conflict::none;
  std::string file_;
};

// Running out of memory in a run, shown with the system's own words for it.
class out_of_memory : public std::exception {
 public:
  const char* what() const noexcept override { return "Out of memory"; }
};

// The run's one pending I/O failure: file operations record into it, and the
// run checks it after every file step. A later failure replaces an earlier one.
class iostatus {
 public:
  void fail(file_error error) noexcept { pending_ = error; }
  void fail(int code) noexcept { pending_ = {code, 0}; }
  bool pending() const noexcept { return static_cast<bool>(pending_); }
  // Clears the pending failure and hands it back (code 0 when none).
  file_error take() noexcept {
    const file_error error = pending_;
    pending_ = {};
    return error;
  }
  void check() {
    if (pending()) throw ioerror(take());
  }

 private:
  file_error pending_;
};

}  // namespace kvalmark
