#include "text_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace kvalmark {
namespace {

constexpr auto blanks = [] {
  std::array<char, text_writer::block_size> all{};
  all.fill(' ');
  return all;
}();

}  // namespace

text_writer::text_writer(fileops& ops, iostatus& status)
    : ops_(ops), status_(status), buffer_(std::make_unique<char[]>(gather_size)) {}

text_writer::~text_writer() {
  if (file_ == no_file) return;
  // A writer passing each block as it filled would have passed these already.
  if (after_failure_ == after_failure::none) pass_gathered();
  ops_.close(file_);
}

void text_writer::create(const std::string& path, const file_to_spare& spare) {
  name_ = path;
  if (const file_error error = ops_.create(path, spare, file_)) {
    status_.fail(error);  // left as it was
    return;
  }
  used_ = 0;
  passed_ = 0;
  step_ends_.clear();
  after_failure_ = after_failure::none;
}

// Passes the bytes of the block at `start` that the system has not taken yet.
bool text_writer::pass_block(std::size_t start, std::size_t taken_before, std::size_t size) {
  std::size_t taken = 0;
  const file_error error =
      ops_.write(file_, buffer_.get() + start + taken_before, size - taken_before, taken);
  if (error && taken_before == 0) {
    status_.fail(error);
    return false;
  }
  if (error || taken_before + taken < size) {
    // Keep the file to whole blocks, as if the part never arrived.
    ops_.truncate(file_, passed_);
    status_.fail(iocode::disk_full);
    return false;
  }
  passed_ += static_cast<std::int64_t>(size);
  return true;
}

// The system took the gathered blocks only up to `from`: the rest goes as
// each block would have gone when it filled, up to the end of the step in
// which the first failing block filled. That step's check raises the failure,
// so nothing after it may reach the file.
void text_writer::pass_one_by_one(std::size_t from, std::size_t whole) {
  std::size_t start = from - from % block_size;
  std::size_t taken_before = from - start;
  passed_ += static_cast<std::int64_t>(start);
  std::size_t stop = whole;
  bool failed = false;
  for (; start + block_size <= stop; start += block_size, taken_before = 0) {
    if (pass_block(start, taken_before, block_size) || failed) continue;
    failed = true;
    const auto step_end =
        std::lower_bound(step_ends_.begin(), step_ends_.end(), start + block_size);
    if (step_end == step_ends_.end()) {
      after_failure_ = after_failure::each_block;  // the step is still being written
    } else {
      stop = *step_end;
      after_failure_ = after_failure::nothing;
    }
  }
}

void text_writer::pass_gathered() {
  const std::size_t whole = used_ - used_ % block_size;
  if (whole > 0) {
    std::size_t taken = 0;
    const file_error error = ops_.write(file_, buffer_.get(), whole, taken);
    if (!error && taken == whole) {
      passed_ += static_cast<std::int64_t>(whole);
    } else {
      pass_one_by_one(error ? 0 : taken, whole);
    }
  }
  if (after_failure_ == after_failure::nothing) {
    used_ = 0;
  } else {
    std::memmove(buffer_.get(), buffer_.get() + whole, used_ - whole);
    used_ -= whole;
  }
  // Every block still to come ends beyond these.
  step_ends_.clear();
}

void text_writer::put_longer(const char* data, std::size_t size) {
  if (size == 0) return;  // an empty text may come without any storage
  if (size < gather_size - used_ && after_failure_ == after_failure::none) {
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
    return;
  }
  put_in_pieces(data, size);
}

void text_writer::put_in_pieces(const char* data, std::size_t size) {
  while (size > 0 && after_failure_ != after_failure::nothing) {
    const bool each_block = after_failure_ == after_failure::each_block;
    const std::size_t limit = each_block ? block_size : gather_size;
    const std::size_t room = std::min(size, limit - used_);
    std::memcpy(buffer_.get() + used_, data, room);
    used_ += room;
    data += room;
    size -= room;
    if (used_ < limit) continue;
    if (each_block) {
      pass_block(0, 0, block_size);
      used_ = 0;
    } else {
      pass_gathered();
    }
  }
}

void text_writer::put_many_blanks(std::int64_t count) {
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(count, blanks.size()));
    put(blanks.data(), piece);
    count -= static_cast<std::int64_t>(piece);
  }
}

void text_writer::write_integer(std::int64_t value, std::int64_t width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  write_text({digits, static_cast<std::size_t>(result.ptr - digits)}, width);
}

void text_writer::pass_blocks() {
  if (file_ != no_file && after_failure_ == after_failure::none) pass_gathered();
}

void text_writer::check_failure() {
  if (after_failure_ != after_failure::none) {
    after_failure_ = after_failure::none;  // its failure is pending: raised below
  } else if (step_ends_.empty() || step_ends_.back() != used_) {
    step_ends_.push_back(used_);
  }
  if (status_.pending()) throw ioerror(status_.take(), 0, name_);
}

void text_writer::close() {
  if (file_ == no_file) return;
  pass_blocks();
  // A failing block ended the writing; the file stays open, as below.
  if (after_failure_ == after_failure::nothing) return;
  // When the rest does not arrive the file stays open; the run releases it.
  if (used_ > 0 && !pass_block(0, 0, used_)) return;
  used_ = 0;
  const file_error error = ops_.close(file_);
  file_ = no_file;
  if (error) status_.fail(error);
}

}  // namespace kvalmark
