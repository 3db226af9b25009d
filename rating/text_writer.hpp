#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileops.hpp"
#include "ioerror.hpp"

namespace kvalmark {

// A text file for writing in 128-byte blocks, which leaves the same file and
// code after any failure as the writer passing each block the moment it
// fills (tests/support/block_by_block_writer.hpp). The blocks are gathered and reach
// the system in large pieces; should it take less than a piece, the rest
// goes block by block up to the end of the step the first failing block
// filled in. Only writes lie between a failure and the check that raises it
// (see pass_blocks).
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
  // Room for up to `size` bytes straight in the gathered blocks, where they
  // fit before the blocks must go and no failure is being dealt with;
  // nullptr otherwise, when the calls above write them. What lies before
  // the end given to put_straight is written; the rest of the room is not.
  char* straight_room(std::size_t size) {
    if (size > gather_size - used_ || after_failure_ != after_failure::none) return nullptr;
    return buffer_.get() + used_;
  }
  void put_straight(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Passes the whole blocks gathered to the file now. A run calls it, then
  // check, before it goes on to anything but writing, so that a failure among
  // them is raised before any later step is done.
  void pass_blocks();
  // Passes the buffered rest to the file, then closes it.
  void close();
  // Ends a step: raises the pending failure, if any, as this file's. Inline
  // where nothing failed, as after almost every line.
  void check() {
    if (after_failure_ != after_failure::none || status_.pending()) {
      check_failure();
    } else if (step_ends_.empty() || step_ends_.back() != used_) {
      step_ends_.push_back(used_);
    }
  }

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
  void check_failure();
  void put_longer(const char* data, std::size_t size);
  void put_in_pieces(const char* data, std::size_t size);
  void put_many_blanks(std::int64_t count);
  void pass_gathered();
  void pass_one_by_one(std::size_t from, std::size_t whole);
  bool pass_block(std::size_t start, std::size_t taken_before, std::size_t size);

  fileops& ops_;
  iostatus& status_;
  file_handle file_ = no_file;
  std::string name_;
  std::unique_ptr<char[]> buffer_;  // gather_size bytes
  std::size_t used_ = 0;
  // Where in the buffer the steps checked since it was last passed on end.
  std::vector<std::size_t> step_ends_;
  after_failure after_failure_ = after_failure::none;
  std::int64_t passed_ = 0;  // bytes the file has taken in whole blocks
};

}  // namespace kvalmark
