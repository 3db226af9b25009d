#include "ioerror.hpp"

#include <cerrno>

namespace kvalmark {

std::string iomessage(int code) {
  switch (code) {
    case iocode::file_not_found: return "File not found";
    case iocode::path_not_found: return "Invalid filename";
    case iocode::too_many_open_files: return "Too many open files";
    case iocode::access_denied: return "File access denied";
    case iocode::read_beyond_end: return "Read beyond end of file";
    case iocode::disk_full: return "Disk full";
    case iocode::invalid_numeric_input: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

int iocode_from_errno(int err) {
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
    case EBUSY:
    case ETXTBSY: return iocode::sharing_violation;
    case ENOSPC:
    case EDQUOT: return iocode::disk_full_system;
    default: return err;
  }
}

ioerror::ioerror(int code, std::int64_t line)
    : std::runtime_error(iomessage(code)), code_(code), line_(line) {}

}  // namespace kvalmark
