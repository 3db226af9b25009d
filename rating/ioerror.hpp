#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kvalmark {

// The codes the messages are keyed by (the Windows system error list).
namespace iocode {
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int sharing_violation = 32;
inline constexpr int read_beyond_end = 100;
inline constexpr int disk_full = 101;
inline constexpr int invalid_numeric_input = 106;
inline constexpr int disk_full_system = 112;
}  // namespace iocode

// The message shown for an I/O error code, without the full stop.
std::string iomessage(int code);

// Maps a POSIX errno onto the code the messages are keyed by.
int iocode_from_errno(int err);

// The error that ends a run. `line` is the rating file's line (from 1) when
// the failure lies in that file, otherwise 0.
class ioerror : public std::runtime_error {
 public:
  explicit ioerror(int code, std::int64_t line = 0);
  int code() const noexcept { return code_; }
  std::int64_t line() const noexcept { return line_; }

 private:
  int code_;
  std::int64_t line_;
};

// The run's one pending I/O failure: file operations record into it, and the
// run checks it after every file step. A later failure replaces an earlier one.
class iostatus {
 public:
  void fail(int code) noexcept { pending_ = code; }
  bool pending() const noexcept { return pending_ != 0; }
  // Clears the pending failure and hands back its code (0 when none).
  int take() noexcept {
    const int code = pending_;
    pending_ = 0;
    return code;
  }
  void check() {
    if (pending_ != 0) throw ioerror(take());
  }

 private:
  int pending_ = 0;
};

}  // namespace kvalmark
