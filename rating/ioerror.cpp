/*
 * Maps failure codes to message text through one lookup, which also fixes what() when an ioerror
 * is built.
 */
#include "ioerror.hpp"

#include <utility>

namespace kvalmark {

namespace {

// The codes with a text of their own; every other shows as "I/O error n".
const char* own_message(int code) {
  switch (code) {
    case iocode::file_not_found: return "File not found";
    case iocode::path_not_found: return "Invalid filename";
    case iocode::too_many_open_files: return "Too many open files";
    case iocode::access_denied: return "File access denied";
    case iocode::read_beyond_end: return "Read beyond end of file";
    case iocode::disk_full: return "Disk full";
    case iocode::invalid_numeric_input: return "Invalid numeric input";
    // Null sends iomessage to the numbered form and makes has_own_message false.
    default: return nullptr;
  }
}

}  // namespace

std::string iomessage(int code) {
  if (const char* own = own_message(code)) return own;
  // 112 has no case above, so it gives "I/O error 112", while 101 gives "Disk full".
  return "I/O error " + std::to_string(code);
}

bool has_own_message(int code) { return own_message(code) != nullptr; }

// Leaves conflict_ at none; the file_error constructor delegates here first, then sets it.
ioerror::ioerror(int code, std::int64_t line, int system_errno, std::string file)
    : std::runtime_error(iomessage(code)),
      code_(code),
      line_(line),
      system_errno_(system_errno),
      file_(std::move(file)) {}

}  // namespace kvalmark
