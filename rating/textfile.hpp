#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fileops.hpp"
#include "ioerror.hpp"

namespace kvalmark {

// A buffered text file for reading, with the reading rules of the rating
// file: white space is every byte from 0 to 32 except Ctrl-Z; the data ends at
// the end of the file or the first Ctrl-Z; a line ends at CR, with an LF right
// after it belonging to the same line end (a lone LF ends no line).
// Failures are recorded in the run's status, never thrown.
class text_reader {
 public:
  text_reader(fileops& ops, iostatus& status);
  ~text_reader();
  text_reader(const text_reader&) = delete;
  text_reader& operator=(const text_reader&) = delete;

  void open(const std::string& path);
  void close();
  // Which file is open; valid once open succeeded.
  const file_identity& identity() const noexcept { return identity_; }

  // Skips white space, line ends included; true at the end of data.
  bool seek_end();
  // The next character, consumed; Ctrl-Z (consuming nothing) at the end.
  char read_char();
  // Skips white space and converts the token of at most 32 characters that
  // follows; 0 at the end of data; an invalid token records code 106.
  std::int32_t read_number();
  // All characters up to, not including, the next CR or the end of data.
  void read_line(std::string& text);
  // Consumes everything up to and including the next line end.
  void skip_line();

  // The line (from 1) that reading has reached.
  std::int64_t line() const noexcept { return line_; }
  // The line on which the reader last recorded a failure.
  std::int64_t failure_line() const noexcept { return failure_line_; }

  // What the reader met on its way, for its caller's warnings and hints;
  // noted where reading branches anyway, so reading pays nothing for them.
  // The data read so far holds an LF but no CR: its lines end in LF only.
  bool lf_line_ends_only() const noexcept { return saw_lf_ && !saw_cr_; }
  // The data ended at a Ctrl-Z with more than white space after it (as far
  // as the buffer holding the Ctrl-Z reaches).
  bool ctrl_z_hid_data() const noexcept { return ctrl_z_hid_data_; }
  // A number was asked for at the end of data. Since the data never resumes,
  // this also tells whether the latest read_number met the end or a token.
  bool number_met_end() const noexcept { return number_met_end_; }

 private:
  static constexpr std::size_t buffer_size = 64 * 1024;

  // The next byte, or -1 at the end of data.
  int peek() {
    if (pos_ == end_ && !fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  bool fill();
  void skip_white_space();
  void record_failure(file_error error) {
    status_.fail(error);
    failure_line_ = line_;
  }

  static constexpr unsigned char ctrl_z = 26;

  fileops& ops_;
  iostatus& status_;
  file_handle file_ = no_file;
  file_identity identity_;
  bool file_ended_ = true;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::int64_t line_ = 1;
  std::int64_t failure_line_ = 0;
  bool saw_cr_ = false;
  bool saw_lf_ = false;
  bool ctrl_z_hid_data_ = false;
  bool number_met_end_ = false;
};

// A text file for writing through one 128-byte buffer: every full block is
// passed to the file in one piece, so until the file is closed it holds only
// whole blocks of the output. Failures are recorded in the run's status.
class text_writer {
 public:
  static constexpr std::size_t block_size = 128;

  text_writer(fileops& ops, iostatus& status);
  // Releases a file still open, discarding what the buffer holds.
  ~text_writer();
  text_writer(const text_writer&) = delete;
  text_writer& operator=(const text_writer&) = delete;

  // Creates the file or empties it, unless it is `input`: a run never
  // empties the file it reads.
  void create(const std::string& path, std::optional<file_identity> input = std::nullopt);
  // Writes width - n blanks when width exceeds the text's length n, then the text.
  void write_text(std::string_view text, std::int64_t width = 0);
  void write_integer(std::int64_t value, std::int64_t width = 0);
  void write_char(char c);
  void end_line();
  // Passes the buffered rest to the file, then closes it.
  void close();
  // Raises the pending failure, if any.
  void check() { status_.check(); }

 private:
  void put(const char* data, std::size_t size);
  void put_blanks(std::int64_t count);
  bool pass_block();

  void release();

  fileops& ops_;
  iostatus& status_;
  file_handle file_ = no_file;
  char buffer_[block_size];
  std::size_t used_ = 0;
  std::int64_t passed_ = 0;  // bytes the file has taken in whole blocks
};

}  // namespace kvalmark
