#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fileops.hpp"
#include "ioerror.hpp"
#include "line_scan.hpp"
#include "scan_width.hpp"

namespace kvalmark {

// A buffered text file for reading, with the reading rules of the rating
// file: white space is every byte from 0 to 32 except Ctrl-Z; the data ends at
// the end of the file or the first Ctrl-Z; a line ends at CR, with an LF right
// after it belonging to the same line end (a lone LF ends no line).
// Failures are recorded in the run's status, never thrown.
class text_reader {
 public:
  // `width` is how wide the game lines' scan looks at once; each reads alike.
  text_reader(fileops& ops, iostatus& status, scan_width width = widest_scan_width());
  ~text_reader();
  text_reader(const text_reader&) = delete;
  text_reader& operator=(const text_reader&) = delete;

  void open(const std::string& path);
  void close();
  // Which file is open; valid once open succeeded.
  const file_identity& identity() const noexcept { return identity_; }
  // Ends a step: raises the pending failure, if any, as this file's, at the
  // line where the reader recorded it.
  void check() {
    if (status_.pending()) throw ioerror(status_.take(), failure_line_, name_);
  }
  // A failure the data itself makes, found by the reader's caller: raised
  // as this file's, at the line reading has reached.
  [[noreturn]] void raise(int code) const { throw ioerror(file_error{code, 0}, line_, name_); }

  // Skips white space, line ends included; true at the end of data.
  bool seek_end() {
    skip_white_space();
    return next_ == end_;
  }
  // The next character, consumed; Ctrl-Z (consuming nothing) at the end.
  char read_char() {
    if (next_ == end_ && !fill()) return static_cast<char>(ctrl_z);
    const char c = *next_++;
    if (c == '\r') ++line_;
    return c;
  }
  // Skips white space and converts the token of at most 32 characters that
  // follows; 0 at the end of data; an invalid token records code 106.
  std::int32_t read_number();
  // read_number, then skip_line: what a rating's line takes, in one pass
  // over the buffer when it lies there whole.
  std::int32_t read_number_and_skip_line();
  using marked_number = line_scan::marked_number;
  using char_set = line_scan::char_set;
  // Consumes lines that begin with one of `marks`, then the number that
  // read_number_and_skip_line reads, while they lie whole in the buffer in
  // the form line_scan::number_line takes, into `lines` (as many as it
  // holds); returns how many. It stops before any other line, which the
  // general calls then read.
  std::size_t read_marked_numbers(const char_set& marks, std::span<marked_number> lines);
  // A record's end and the next one's start lying whole in the buffer:
  // `end_mark` and a CR LF, a line that begins with more than white space,
  // then a line that line_scan::number_line takes. Consumes them, giving the
  // line between (a view of the buffer, valid until the next read; at most
  // `longest_line` bytes) and the number; false, consuming nothing, in any
  // other case, which the general calls then read. read_char, seek_end,
  // read_line, skip_line and read_number_and_skip_line would read it alike.
  bool read_record_end_in_buffer(char end_mark, std::size_t longest_line, std::string_view& line,
                                 std::int32_t& number);
  // All characters up to, not including, the next CR or the end of data;
  // false, the rest of the line unread, where the text's storage would grow
  // past `room` bytes (taking each growth to double it).
  bool read_line(std::string& text, std::size_t room = std::numeric_limits<std::size_t>::max());
  // Consumes everything up to and including the next line end.
  void skip_line();

  // The line (from 1) that reading has reached.
  std::int64_t line() const noexcept { return line_; }

  // What the reader met on its way, for its caller's warnings and hints;
  // noted where reading branches anyway, so reading pays nothing for them.
  // The data read so far holds an LF but no CR: its lines end in LF only.
  bool lf_line_ends_only() const noexcept { return saw_lf_ && !saw_cr_; }
  // The data ended at a Ctrl-Z and more than white space lies among the
  // ctrl_z_look_ahead bytes after it. Asked at the end of data only: it may
  // read on past the Ctrl-Z to see them, whatever pieces the system reads
  // in, and ignores any failure there, since the data has ended.
  bool ctrl_z_hid_data();
  static constexpr std::size_t ctrl_z_look_ahead = 4096;
  // A number was asked for at the end of data. Since the data never resumes,
  // this also tells whether the latest read_number met the end or a token.
  bool number_met_end() const noexcept { return number_met_end_; }
  // The line on which the latest number's token began.
  std::int64_t number_line() const noexcept { return number_line_; }

 private:
  static constexpr std::size_t buffer_size = 64 * 1024;
  static constexpr std::size_t block_size = line_scan::block_size;
  struct aligned_delete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t{block_size}); }
  };

  static bool is_white_space(char c) { return line_scan::is_white_space(c); }
  // Reading runs over [next_, end_) and refills only at its end. A hole is
  // read like any bytes, except where it is skipped, white space or a
  // line's rest, and then passed over, its zeros unread.
  enum class in_hole : bool { read, pass };
  bool fill(in_hole hole = in_hole::read);
  void find_first_hole();
  bool pass_hole();
  void skip_white_space() {
    if (next_ != end_ && !is_white_space(*next_)) return;
    if (end_ - next_ >= 2 && *next_ == ' ' && !is_white_space(next_[1])) {
      ++next_;  // the one blank between a result and a rating
      return;
    }
    if (end_ - next_ >= 3 && next_[0] == '\r' && next_[1] == '\n' && !is_white_space(next_[2])) {
      next_ += 2;  // one line end before more text, as after each "#"
      ++line_;
      return;
    }
    skip_white_space_across_refills();
  }
  void skip_white_space_across_refills();
  std::int32_t read_token();
  // At a line of the data, or 0 for the file as a whole (opening, closing).
  void record_failure(file_error error, std::int64_t line) {
    status_.fail(error);
    failure_line_ = line;
  }

  static constexpr unsigned char ctrl_z = 26;

  fileops& ops_;
  iostatus& status_;
  file_handle file_ = no_file;
  std::string name_;
  file_identity identity_;
  bool file_ended_ = true;
  scan_width width_;
  std::unique_ptr<char[], aligned_delete> buffer_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  // The file's position, and where the next hole begins: reads stop there,
  // so that a skip that reaches it may pass it by.
  std::int64_t offset_ = 0;
  std::int64_t hole_ = 0;
  std::int64_t line_ = 1;
  std::int64_t failure_line_ = 0;
  std::int64_t number_line_ = 0;
  bool saw_cr_ = false;
  bool saw_lf_ = false;
  // Where the bytes after the Ctrl-Z begin in the buffer, and how many the
  // read that met it brought; then whether the look ahead found data.
  std::size_t after_ctrl_z_ = 0;
  std::size_t after_ctrl_z_size_ = 0;
  enum class ctrl_z_state { none, unseen, data, white } ctrl_z_ = ctrl_z_state::none;
  bool number_met_end_ = false;
};

}  // namespace kvalmark
