#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  // A line of one character and a number, as a game is written.
  struct marked_number {
    char mark;
    std::int32_t number;
  };
  using char_set = std::array<bool, 256>;
  // Consumes lines that begin with one of `marks`, then the number that
  // read_number_and_skip_line reads the usual way, while they lie whole in
  // the buffer, into `lines` (as many as it holds); returns how many. It
  // stops before any other line, which the general calls then read: this is
  // the common case of those calls, in one pass with nothing but the buffer.
  std::size_t read_marked_numbers(const char_set& marks, std::span<marked_number> lines);
  // All characters up to, not including, the next CR or the end of data;
  // false, the rest of the line unread, where the text's storage would grow
  // past `room` bytes (taking each growth to double it).
  bool read_line(std::string& text, std::size_t room = std::numeric_limits<std::size_t>::max());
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
  // The line on which the latest number's token began.
  std::int64_t number_line() const noexcept { return number_line_; }

 private:
  static constexpr std::size_t buffer_size = 64 * 1024;

  // White space is every byte up to 32 but Ctrl-Z, which the buffer never
  // holds: the data ends before it.
  static bool is_white_space(char c) { return static_cast<unsigned char>(c) <= ' '; }
  // Reading runs over [next_, end_) and refills only at its end.
  bool fill();
  void skip_white_space() {
    if (next_ != end_ && !is_white_space(*next_)) return;
    if (end_ - next_ >= 2 && *next_ == ' ' && !is_white_space(next_[1])) {
      ++next_;  // the one blank between a result and a rating
      return;
    }
    skip_white_space_slowly();
  }
  void skip_white_space_slowly();
  // The usual number at `first`, which begins a line's rest, and where the
  // next line begins; nullptr when the line has another form or does not lie
  // whole in the buffer.
  const char* usual_number_and_line_end(const char* first, std::int32_t& value) const;
  std::int32_t read_number_and_skip_line_slowly();
  std::int32_t read_token();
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
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::int64_t line_ = 1;
  std::int64_t failure_line_ = 0;
  std::int64_t number_line_ = 0;
  bool saw_cr_ = false;
  bool saw_lf_ = false;
  bool ctrl_z_hid_data_ = false;
  bool number_met_end_ = false;
};

// A text file for writing in 128-byte blocks: until the file is closed it
// holds only whole blocks of the output. The blocks are gathered and reach
// the system in large pieces; should the system take less than a piece, the
// rest goes block by block from the first byte not taken, up to the end of
// the step in which the first failing block filled, so that the file and the
// code come out as if each block had been passed on the moment it filled and
// that step's check had raised the failure. The check that does raise it may
// come later, but only writes lie between (see pass_blocks). Failures are
// recorded in the run's status.
class text_writer {
 public:
  static constexpr std::size_t block_size = 128;
  static constexpr std::size_t gather_size = 512 * block_size;

  text_writer(fileops& ops, iostatus& status);
  // Releases a file still open: the whole blocks gathered go to the file,
  // the part of a block after them is discarded.
  ~text_writer();
  text_writer(const text_writer&) = delete;
  text_writer& operator=(const text_writer&) = delete;

  // Creates the file or empties it, unless it is `spare`'s: a run never
  // empties the file it reads.
  void create(const std::string& path, const file_to_spare& spare = {});
  // Writes width - n blanks when width exceeds the text's length n, then the text.
  void write_text(std::string_view text, std::int64_t width = 0) {
    const auto length = static_cast<std::int64_t>(text.size());
    if (width > length) put_blanks(width - length);
    put(text.data(), text.size());
  }
  void write_integer(std::int64_t value, std::int64_t width = 0);
  void write_char(char c) { put(&c, 1); }
  void end_line() { put("\r\n", 2); }
  // Passes the whole blocks gathered to the file now. A run calls it, then
  // check, before it goes on to anything but writing, so that a failure among
  // them is raised before any later step is done.
  void pass_blocks();
  // Passes the buffered rest to the file, then closes it.
  void close();
  // Ends a step: raises the pending failure, if any.
  void check();

 private:
  // Until the next check, after a failure among gathered blocks.
  enum class after_failure {
    none,
    each_block,  // the failing block filled in this step: the step's blocks go on one by one
    nothing,     // it filled in an earlier step, which would have raised it: nothing more goes
  };

  // Most pieces are short: copied in two overlapping moves at most, without
  // a call, and blanks as a whole row of them.
  void put(const char* data, std::size_t size) {
    // size - 1 wraps for an empty piece, which goes the long way.
    if (size - 1 < 16 && used_ + 16 <= gather_size && after_failure_ == after_failure::none) {
      copy_short(buffer_.get() + used_, data, size);
      used_ += size;
      return;
    }
    put_longer(data, size);
  }
  void put_blanks(std::int64_t count) {
    if (count > 0 && count <= 32 && used_ + 32 <= gather_size &&
        after_failure_ == after_failure::none) {
      std::memset(buffer_.get() + used_, ' ', 32);  // what lies past count is written later
      used_ += static_cast<std::size_t>(count);
      return;
    }
    put_many_blanks(count);
  }
  // 1 to 16 bytes.
  static void copy_short(char* to, const char* from, std::size_t size) {
    if (size >= 8) {
      copy_two<std::uint64_t>(to, from, size);
    } else if (size >= 4) {
      copy_two<std::uint32_t>(to, from, size);
    } else {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  }
  // The first and the last sizeof(Word) bytes, which overlap or meet.
  template <typename Word>
  static void copy_two(char* to, const char* from, std::size_t size) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
  }
  void put_longer(const char* data, std::size_t size);
  void put_slowly(const char* data, std::size_t size);
  void put_many_blanks(std::int64_t count);
  void pass_gathered();
  void pass_one_by_one(std::size_t from, std::size_t whole);
  bool pass_block(std::size_t start, std::size_t taken_before, std::size_t size);

  fileops& ops_;
  iostatus& status_;
  file_handle file_ = no_file;
  std::unique_ptr<char[]> buffer_;  // gather_size bytes
  std::size_t used_ = 0;
  // Where in the buffer the steps checked since it was last passed on end.
  std::vector<std::size_t> step_ends_;
  after_failure after_failure_ = after_failure::none;
  std::int64_t passed_ = 0;  // bytes the file has taken in whole blocks
};

}  // namespace kvalmark
