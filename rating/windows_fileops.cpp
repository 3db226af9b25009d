#include "windows_fileops.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "ioerror.hpp"

namespace kvalmark {
namespace {

// The failure of the call just made. A failing call always sets a code; the
// guard only keeps a failure from ever reading as success.
file_error last_error() {
  const DWORD code = ::GetLastError();
  if (code == ERROR_SHARING_VIOLATION) {
    return {iocode::sharing_violation, 0, share_conflict::another_program};
  }
  return {code != 0 ? static_cast<int>(code) : iocode::general_failure, 0};
}

HANDLE handle_of(file_handle file) { return reinterpret_cast<HANDLE>(file); }

// INVALID_HANDLE_VALUE is -1, the seam's no_file.
file_error opened(HANDLE handle, file_handle& file) {
  if (handle == INVALID_HANDLE_VALUE) {
    const file_error error = last_error();
    file = no_file;
    return error;
  }
  file = reinterpret_cast<file_handle>(handle);
  return {};
}

file_identity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t largest_transfer = 1u << 30;

}  // namespace

fileops& system_fileops() {
  static windows_fileops ops;
  return ops;
}

// A failing write on Windows raises no signal: it answers its code.
void ignore_file_signals() {}

// A file the program opens never takes a standard handle's place on Windows.
bool open_standard_streams() { return true; }

// Large pages need a privilege a user does not hold: plain pages, each
// backed at its first touch. The system aligns to 64 KiB only, and its call
// that aligns further is not on every Windows: a piece more is reserved to
// find an aligned place, released, and the region reserved there, again if
// another thread took the place meanwhile.
void* windows_fileops::program_memory(std::size_t bytes) {
  const std::size_t size =
      (bytes + memory_piece_bytes - 1) / memory_piece_bytes * memory_piece_bytes;
  for (int attempt = 0; attempt < 8; ++attempt) {
    void* const probe =
        ::VirtualAlloc(nullptr, size + memory_piece_bytes, MEM_RESERVE, PAGE_NOACCESS);
    if (probe == nullptr) break;
    const std::uintptr_t aligned =
        (reinterpret_cast<std::uintptr_t>(probe) + memory_piece_bytes - 1) / memory_piece_bytes *
        memory_piece_bytes;
    ::VirtualFree(probe, 0, MEM_RELEASE);
    void* const region = ::VirtualAlloc(reinterpret_cast<void*>(aligned), size,
                                        MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (region != nullptr) return region;
  }
  throw std::bad_alloc();
}

void prefer_large_pages(void*, std::size_t) {}

// The system matches names ignoring case itself; this only asks it how the
// directory spells the name, so that messages name the file the user has.
std::string windows_fileops::resolve_name(const std::string& wanted) {
  WIN32_FIND_DATAA found{};
  const HANDLE search = ::FindFirstFileA(wanted.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return wanted;
  ::FindClose(search);
  return found.cFileName;
}

// Others may write the rating file meanwhile, but not read it.
file_error windows_fileops::open_read(const std::string& path, file_handle& file) {
  return opened(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                file);
}

// Others may read the result file meanwhile, but not write it. OPEN_ALWAYS
// keeps the contents until the file is known to be one the run may empty.
file_error windows_fileops::create(const std::string& path, const file_to_spare& spare,
                                   file_handle& file) {
  if (const file_error error =
          opened(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr),
                 file)) {
    return error;
  }
  file_error error = refuse_to_empty(file, spare);
  if (!error) error = truncate(file, 0);
  if (error) {
    ::CloseHandle(handle_of(file));
    file = no_file;
  }
  return error;
}

// Windows refuses a read-only file itself, with 5. Wine run by root does
// not: it keeps the attribute as Unix permissions, which root passes.
file_error windows_fileops::refuse_to_empty(file_handle file, const file_to_spare& spare) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle_of(file), &info)) return last_error();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return {ERROR_ACCESS_DENIED, 0};
  if (spare.open == identity_of(info)) {
    return {iocode::sharing_violation, 0, share_conflict::same_file};
  }
  return {};
}

file_error windows_fileops::identify(file_handle file, file_identity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle_of(file), &info)) return last_error();
  identity = identity_of(info);
  return {};
}

file_error windows_fileops::read(file_handle file, char* buffer, std::size_t size,
                                 std::size_t& got) {
  DWORD n = 0;
  const BOOL ok = ::ReadFile(handle_of(file), buffer,
                             static_cast<DWORD>(std::min(size, largest_transfer)), &n, nullptr);
  got = n;
  return ok ? file_error{} : last_error();
}

// A short count means a full disk to the caller, so a size beyond one call's
// goes in several.
file_error windows_fileops::write(file_handle file, const char* data, std::size_t size,
                                  std::size_t& taken) {
  taken = 0;
  while (taken < size) {
    DWORD n = 0;
    if (!::WriteFile(handle_of(file), data + taken,
                     static_cast<DWORD>(std::min(size - taken, largest_transfer)), &n, nullptr)) {
      return last_error();
    }
    if (n == 0) break;
    taken += n;
  }
  return {};
}

// Only a file on a disk has a length to cut; a device is left be.
file_error windows_fileops::truncate(file_handle file, std::int64_t length) {
  const HANDLE handle = handle_of(file);
  ::SetLastError(NO_ERROR);
  const DWORD type = ::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return last_error();
  if (type != FILE_TYPE_DISK) return {};
  LARGE_INTEGER position{};
  position.QuadPart = length;
  if (!::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
    return last_error();
  }
  return {};
}

// Told of no holes: all is data, and the only hole is at the end.
file_error windows_fileops::seek(file_handle file, std::int64_t offset, seek_to where,
                                 std::int64_t& position) {
  LARGE_INTEGER distance{};
  distance.QuadPart = where == seek_to::hole ? 0 : offset;
  LARGE_INTEGER reached{};
  if (!::SetFilePointerEx(handle_of(file), distance, &reached,
                          where == seek_to::hole ? FILE_END : FILE_BEGIN)) {
    position = 0;
    return last_error();
  }
  position = reached.QuadPart;
  return {};
}

file_error windows_fileops::close(file_handle file) {
  return ::CloseHandle(handle_of(file)) ? file_error{} : last_error();
}

file_error windows_fileops::inspect(const std::string& path, entry_status& status) {
  status = {};
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
    return last_error();
  }
  status.exists = true;
  status.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  status.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return {};
}

file_error windows_fileops::create_new(const std::string& path, file_handle& file) {
  return opened(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                file);
}

file_error windows_fileops::sync(file_handle file) {
  return ::FlushFileBuffers(handle_of(file)) ? file_error{} : last_error();
}

file_error windows_fileops::replace(const std::string& from, const std::string& to) {
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? file_error{}
             : last_error();
}

file_error windows_fileops::remove(const std::string& path) {
  return ::DeleteFileA(path.c_str()) ? file_error{} : last_error();
}

file_error windows_fileops::make_directory(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) ? file_error{} : last_error();
}

// A run reads without FILE_SHARE_READ for others, so opening for reading
// meets it with a sharing violation; sharing only deletion keeps runs out
// meanwhile and lets the file be renamed over.
file_error windows_fileops::hold(const std::string& path, file_handle& file) {
  return opened(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                file);
}

bool letters_of_code_page(std::uint32_t number, code_page_letters& letters) {
  CPINFO info;
  if (!::GetCPInfo(number, &info) || info.MaxCharSize != 1) return false;
  letters = {};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    wchar_t letter = 0;
    letters.lower[byte] = static_cast<unsigned char>(byte);
    if (byte == 0 || ::MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, &in, 1, &letter, 1) != 1) {
      continue;
    }
    letters.letter[byte] = letter;
    // The system's own case mapping, the same whatever the user's language.
    wchar_t lower = letter;
    if (::LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, &letter, 1, &lower, 1) != 1) {
      lower = letter;
    }
    char out = 0;
    BOOL lost = FALSE;
    if (lower != letter &&
        ::WideCharToMultiByte(number, WC_NO_BEST_FIT_CHARS, &lower, 1, &out, 1, nullptr, &lost) ==
            1 &&
        !lost) {
      letters.lower[byte] = static_cast<unsigned char>(out);
    }
  }
  return true;
}

file_error windows_fileops::system_code_page(std::uint32_t& number, code_page_letters& letters) {
  number = ::GetACP();
  letters = {};
  if (number == utf8_code_page || letters_of_code_page(number, letters)) return {};
  return {iocode::not_supported, 0};
}

}  // namespace kvalmark
