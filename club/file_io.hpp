#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fileops.hpp"

namespace kvalmark::club {

// A file's whole bytes through the seam; nothing where it does not exist.
// Any other failure is an error naming the file.
std::optional<std::string> read_whole_file(fileops& ops, const std::string& path);
// The bytes of a file already open.
std::string read_open_file(fileops& ops, file_handle file, const std::string& path);

// Where a file is written before it takes its place.
std::string beside(const std::string& path);

// A file written beside `path` in pieces, then synced; what was begun is
// removed again unless it was finished. The caller puts it in place with
// put_in_place.
class file_beside {
 public:
  file_beside(fileops& ops, const std::string& path);
  ~file_beside();
  file_beside(const file_beside&) = delete;
  file_beside& operator=(const file_beside&) = delete;
  void write(std::string_view piece);
  void finish();

 private:
  void fail(file_error error);
  fileops& ops_;
  std::string path_;
  file_handle file_ = no_file;
  bool finished_ = false;
};

// Writes the bytes beside `path` and syncs them; the caller puts them in
// place with put_in_place. A failure removes what was begun.
void write_beside(fileops& ops, const std::string& path, std::string_view bytes);
void put_in_place(fileops& ops, const std::string& path);
// Both at once: the file is replaced whole, never emptied in place.
void replace_whole_file(fileops& ops, const std::string& path, std::string_view bytes);
// Removes what write_beside left, if anything.
void discard_beside(fileops& ops, const std::string& path);

// A file's message in the calculation's words, as the run gives them
// ("File access denied", "I/O error 32").
[[noreturn]] void fail_on_file(const std::string& path, file_error error);

// An open file, closed however the scope is left.
class open_file {
 public:
  open_file(fileops& ops, file_handle file) : ops_(ops), file_(file) {}
  ~open_file() {
    if (file_ != no_file) ops_.close(file_);
  }
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;
  file_handle get() const noexcept { return file_; }
  // Closes now, reporting the close's failure.
  file_error close() {
    const file_handle file = file_;
    file_ = no_file;
    return ops_.close(file);
  }

 private:
  fileops& ops_;
  file_handle file_;
};

}  // namespace kvalmark::club
