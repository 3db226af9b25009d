/*
 * Reads and replaces whole files through the fileops seam, turning failures into a club_error that
 * names the file. A write takes two steps: the bytes go to a sibling with ".new" on its name and
 * are synced, then ops.replace puts the sibling in the real file's place, which is not written to
 * before that. A file_beside must be finished before put_in_place is called; destroyed unfinished,
 * it removes its sibling.
 */
#include "file_io.hpp"

#include <utility>

#include "club_files.hpp"
#include "ioerror.hpp"

namespace kvalmark::club {

void fail_on_file(const std::string& path, file_error error) {
  std::string message = iomessage(error.code);
  if (error.conflict == share_conflict::another_program) message += " (the file is in use)";
  throw club_error(path, 0, message);
}

std::string read_open_file(fileops& ops, file_handle file, const std::string& path) {
  std::string bytes;
  constexpr std::size_t piece = 1 << 16;
  for (;;) {
    const std::size_t had = bytes.size();
    // The string grows by a full piece and is cut back to what arrived, so a short read leaves no
    // padding. Only a read of 0 bytes ends the loop.
    bytes.resize(had + piece);
    std::size_t got = 0;
    if (const file_error error = ops.read(file, bytes.data() + had, piece, got)) {
      fail_on_file(path, error);
    }
    bytes.resize(had + got);
    if (got == 0) return bytes;
  }
}

std::optional<std::string> read_whole_file(fileops& ops, const std::string& path) {
  file_handle file = no_file;
  if (const file_error error = ops.open_read(path, file)) {
    // Only a missing file gives nothing, so callers can tell it from an empty one, which gives an
    // empty string.
    if (error.code == iocode::file_not_found) return std::nullopt;
    fail_on_file(path, error);
  }
  open_file opened(ops, file);
  std::string bytes = read_open_file(ops, file, path);
  // Closing by hand reports a failure the destructor would swallow. The destructor still closes
  // the file when the read throws.
  if (const file_error error = opened.close()) fail_on_file(path, error);
  return bytes;
}

std::string beside(const std::string& path) { return path + ".new"; }

void discard_beside(fileops& ops, const std::string& path) { ops.remove(beside(path)); }

file_beside::file_beside(fileops& ops, const std::string& path) : ops_(ops), path_(path) {
  const std::string temporary = beside(path);
  ops.remove(temporary);  // what a crash left there
  if (const file_error error = ops.create_new(temporary, file_)) fail_on_file(temporary, error);
}

file_beside::~file_beside() {
  if (file_ != no_file) ops_.close(file_);
  if (!finished_) ops_.remove(beside(path_));
}

// The handle is cleared before the throw so that the destructor does not close it again. The error
// names the real file, not the sibling.
void file_beside::fail(file_error error) {
  ops_.close(file_);
  file_ = no_file;
  ops_.remove(beside(path_));
  fail_on_file(path_, error);
}

void file_beside::write(std::string_view piece) {
  std::size_t taken = 0;
  file_error error = ops_.write(file_, piece.data(), piece.size(), taken);
  // A write that takes fewer bytes than given without reporting an error counts as a full disk.
  if (!error && taken < piece.size()) error = {iocode::disk_full_system, 0};
  if (error) fail(error);
}

void file_beside::finish() {
  if (const file_error error = ops_.sync(file_)) fail(error);
  // The handle is given up before the close, so even a failed close is not tried again by the
  // destructor.
  const file_handle file = std::exchange(file_, no_file);
  if (const file_error error = ops_.close(file)) {
    ops_.remove(beside(path_));
    fail_on_file(path_, error);
  }
  finished_ = true;
}

void write_beside(fileops& ops, const std::string& path, std::string_view bytes) {
  file_beside file(ops, path);
  file.write(bytes);
  file.finish();
}

void put_in_place(fileops& ops, const std::string& path) {
  if (const file_error error = ops.replace(beside(path), path)) {
    discard_beside(ops, path);
    fail_on_file(path, error);
  }
}

void replace_whole_file(fileops& ops, const std::string& path, std::string_view bytes) {
  write_beside(ops, path, bytes);
  put_in_place(ops, path);
}

}  // namespace kvalmark::club
