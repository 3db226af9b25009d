#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kvalmark {

// An open file: a descriptor on POSIX, a HANDLE's value on Windows.
using file_handle = std::intptr_t;
inline constexpr file_handle no_file = -1;

// Who keeps a file from a run, where the system's own words would mislead:
// a lock "would block" for ever, and a link is nothing temporary.
enum class share_conflict : std::uint8_t {
  none,
  another_program,  // holds a lock on it
  same_file,        // the result file is the rating file
};

// How a file call failed: the code the messages are keyed by (the Windows
// system error list) and, where the system reported an errno, that errno, so
// that a terminal can add the system's own words (0 otherwise).
struct file_error {
  int code = 0;
  int system_errno = 0;
  share_conflict conflict = share_conflict::none;
  explicit operator bool() const noexcept { return code != 0; }
};

// Which file an open handle refers to, whatever name it was opened by. The
// size and times, where a layer gives them (0 elsewhere), tell one file seen
// through two mounts, whose devices differ.
struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const file_identity&) const = default;
};

// Where a seek goes: to the offset itself, or to the first byte of data or
// of a hole (a run of zeros the file system does not store) at or after it.
enum class seek_to : std::uint8_t { offset, data, hole };

// The file a result must never be: the rating file as it is open, and
// whatever its name leads to at the moment the result would be emptied.
struct file_to_spare {
  std::string name;  // empty: no name to look up
  std::optional<file_identity> open;
};

// What a name in the working directory is, its link not followed.
struct entry_status {
  bool exists = false;
  bool link = false;
  bool directory = false;
  bool read_only = false;
};

// The operating system's file calls and the program's memory, behind one
// narrow seam so that tests can make any of them fail and never reach the
// disk unless they mean to. Each platform's layer keeps its system's share
// rules between programs.
// A single-byte code page's letters: each byte's Unicode letter (0 where
// the code page has none) and the byte of its lower case (itself where it
// has none in the code page).
struct code_page_letters {
  std::array<char32_t, 256> letter{};
  std::array<unsigned char, 256> lower{};
  bool operator==(const code_page_letters&) const = default;
};
inline constexpr std::uint32_t utf8_code_page = 65001;

class fileops {
 public:
  virtual ~fileops() = default;

  // The name to open for `wanted` in the working directory, as the system
  // resolves names there.
  virtual std::string resolve_name(const std::string& wanted) = 0;
  // Opens an existing file for reading.
  virtual file_error open_read(const std::string& path, file_handle& file) = 0;
  // Opens or creates a file for writing, holding other writers off, and
  // empties it, unless it is `spare`'s file: that one is left as it was (32).
  // The check and the emptying are one call, so that nothing of the run's
  // lies between them.
  virtual file_error create(const std::string& path, const file_to_spare& spare,
                            file_handle& file) = 0;
  virtual file_error identify(file_handle file, file_identity& identity) = 0;
  // `got` is 0 at the end of the file.
  virtual file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) = 0;
  // `taken` may fall short of `size` without an error: the disk is full.
  virtual file_error write(file_handle file, const char* data, std::size_t size,
                           std::size_t& taken) = 0;
  virtual file_error truncate(file_handle file, std::int64_t length) = 0;
  // Moves the file's position and answers it. Where the system tells of no
  // holes, the only one is at the end, and all before it is data; past the
  // last data, data lies at the end too.
  virtual file_error seek(file_handle file, std::int64_t offset, seek_to where,
                          std::int64_t& position) = 0;
  // Releases the handle even when it reports an error.
  virtual file_error close(file_handle file) = 0;
  // Zero-filled memory for tables that live as long as the program: `bytes`
  // rounded up to whole pieces of memory_piece_bytes, aligned to them. A
  // page is backed at its first touch. Never released; throws
  // std::bad_alloc when the system has none to give.
  virtual void* program_memory(std::size_t bytes) = 0;

  // The calls of the files kept beside the rating file, which are replaced
  // whole: written beside their place, synced, and renamed over it. Every
  // link on the way is judged as on the way to the rating file; the last
  // name is never followed. A layer that serves a run alone needs none of
  // them: they answer 50 unless it gives them.
  // What the last name is, its link not followed; nothing where it is not.
  virtual file_error inspect(const std::string& path, entry_status& status);
  // Creates a file that does not exist yet, for writing; 80 where it does.
  virtual file_error create_new(const std::string& path, file_handle& file);
  // Passes what the file holds to the disk.
  virtual file_error sync(file_handle file);
  // Puts `from` in place of `to` in one step, and passes the change of the
  // folder to the disk.
  virtual file_error replace(const std::string& from, const std::string& to);
  virtual file_error remove(const std::string& path);
  virtual file_error make_directory(const std::string& path);
  // Opens an existing regular file, never through a link, for reading and
  // holds every run off it until it is closed, while it may still be renamed
  // over: 32 where a run holds it.
  virtual file_error hold(const std::string& path, file_handle& file);
  // The code page the system keeps text in files in, where it has one (on
  // Windows the ANSI code page; on Linux the files' own bytes decide, and
  // it answers 50), and unless that is UTF-8 its letters as the system maps
  // them.
  virtual file_error system_code_page(std::uint32_t& number, code_page_letters& letters);
};

// The platform's real calls.
fileops& system_fileops();

// Opens whichever of the standard input, output and error are closed to the
// null device, so that no file a run opens takes their place and receives
// what is meant for a terminal: every program's first step, before anything
// opens a descriptor. False when that cannot be done.
bool open_standard_streams();

// Makes the signals that some systems raise for a failing write (a pipe
// whose reader has gone, a file over the size limit) come back from the
// write as errors, so that a run ends with its message instead of dying.
void ignore_file_signals();

// The pieces program memory comes in, and their alignment.
inline constexpr std::size_t memory_piece_bytes = std::size_t{2} << 20;
// Asks for the whole pieces from `start` on, none touched yet, to be backed
// by large pages where the system has them: on Linux where transparent huge
// pages are "always" or "madvise"; elsewhere, and where they are off, a no-op.
void prefer_large_pages(void* start, std::size_t bytes);

}  // namespace kvalmark
