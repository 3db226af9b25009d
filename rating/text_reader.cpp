#include "text_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "byte_scan.hpp"

namespace kvalmark {
namespace {

using byte_scan::find_cr;

constexpr char cr = '\r';
constexpr char lf = '\n';

// "$" and hexadecimal digits up to FFFFFFFF, taken as two's complement.
std::optional<std::int32_t> parse_hexadecimal(std::string_view digits) {
  std::uint32_t value = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value, 16);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign and decimal digits within the 32-bit signed range.
// from_chars takes a '-' but no '+': a '+' is dropped, and either sign must
// have a digit after it.
std::optional<std::int32_t> parse_decimal(std::string_view token) {
  const bool plus = token.starts_with('+');
  if (plus) token.remove_prefix(1);
  const std::size_t digits_from = !plus && token.starts_with('-') ? 1 : 0;
  if (token.size() <= digits_from || !is_digit(token[digits_from])) return std::nullopt;
  std::int32_t value = 0;
  const char* const end = token.data() + token.size();
  const auto [stop, error] = std::from_chars(token.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::optional<std::int32_t> parse_number(std::string_view token) {
  if (token.starts_with('$')) return parse_hexadecimal(token.substr(1));
  return parse_decimal(token);
}

}  // namespace

text_reader::text_reader(fileops& ops, iostatus& status, scan_width width)
    : ops_(ops), status_(status), width_(width) {}

text_reader::~text_reader() {
  if (file_ != no_file) ops_.close(file_);
}

void text_reader::open(const std::string& path) {
  name_ = path;
  file_error error = ops_.open_read(path, file_);
  if (!error) {
    error = ops_.identify(file_, identity_);
    if (error) {
      ops_.close(file_);
      file_ = no_file;
    }
  }
  if (error) {
    record_failure(error, 0);
    return;
  }
  file_ended_ = false;
  if (!buffer_) {
    buffer_.reset(new (std::align_val_t{block_size}) char[buffer_size]);
  }
  next_ = end_ = buffer_.get();
  line_ = 1;
  saw_cr_ = saw_lf_ = number_met_end_ = false;
  ctrl_z_ = ctrl_z_state::none;
  find_first_hole();
}

// Asked once: the hole, then back to the start.
void text_reader::find_first_hole() {
  offset_ = 0;
  std::int64_t start = 0;
  file_error error = ops_.seek(file_, 0, seek_to::hole, hole_);
  if (!error) error = ops_.seek(file_, 0, seek_to::offset, start);
  if (error) {
    record_failure(error, 0);
    file_ended_ = true;
  }
}

// Where the data starts again, and the hole after it; the zeros between
// hold no line end and are white space, so passing them changes nothing
// but the position.
bool text_reader::pass_hole() {
  std::int64_t data = 0;
  std::int64_t position = 0;
  file_error error = ops_.seek(file_, offset_, seek_to::data, data);
  if (!error) error = ops_.seek(file_, data, seek_to::hole, hole_);
  if (!error) error = ops_.seek(file_, data, seek_to::offset, position);
  if (error) {
    record_failure(error, line_);
    file_ended_ = true;
    return false;
  }
  offset_ = position;
  return true;
}

void text_reader::close() {
  if (file_ == no_file) return;
  const file_error error = ops_.close(file_);
  file_ = no_file;
  file_ended_ = true;
  if (error) record_failure(error, 0);
}

bool text_reader::fill(in_hole hole) {
  if (file_ended_) return false;
  if (hole == in_hole::pass && offset_ >= hole_ && !pass_hole()) return false;
  const std::size_t size = offset_ < hole_ && hole_ - offset_ < std::int64_t{buffer_size}
                               ? static_cast<std::size_t>(hole_ - offset_)
                               : buffer_size;
  std::size_t n = 0;
  const file_error error = ops_.read(file_, buffer_.get(), size, n);
  if (error || n == 0) {
    // A failed read ends the data too; the run's check after it raises it.
    if (error) record_failure(error, line_);
    file_ended_ = true;
    return false;
  }
  offset_ += static_cast<std::int64_t>(n);
  next_ = buffer_.get();
  end_ = next_ + n;
  // The data ends at the first Ctrl-Z: nothing after it is ever read, so the
  // buffer simply stops there.
  if (const void* z = std::memchr(next_, ctrl_z, n)) {
    end_ = static_cast<const char*>(z);
    file_ended_ = true;
    after_ctrl_z_ = static_cast<std::size_t>(end_ + 1 - buffer_.get());
    after_ctrl_z_size_ = static_cast<std::size_t>(next_ + n - (end_ + 1));
    ctrl_z_ = ctrl_z_state::unseen;
  }
  // Once a CR is seen the line ends are settled: a file with CR line ends
  // pays for two searches that stop at its first line end, one without any
  // CR for a pass over each buffer.
  if (!saw_cr_) {
    const auto size = static_cast<std::size_t>(end_ - next_);
    saw_cr_ = std::memchr(next_, cr, size) != nullptr;
    saw_lf_ = saw_lf_ || std::memchr(next_, lf, size) != nullptr;
  }
  return next_ != end_;
}

// The bytes after the Ctrl-Z that the read meeting it brought, then, while
// fewer than the look ahead and no data among them, more read into the
// buffer, which the data, all consumed, no longer needs.
bool text_reader::ctrl_z_hid_data() {
  if (ctrl_z_ != ctrl_z_state::unseen) return ctrl_z_ == ctrl_z_state::data;
  const auto is_data = [](char c) { return !is_white_space(c); };
  std::size_t left = ctrl_z_look_ahead;
  const char* first = buffer_.get() + after_ctrl_z_;
  std::size_t size = std::min(after_ctrl_z_size_, left);
  bool found = std::any_of(first, first + size, is_data);
  left -= size;
  while (!found && left > 0 && file_ != no_file) {
    std::size_t n = 0;
    if (ops_.read(file_, buffer_.get(), std::min(left, buffer_size), n) || n == 0) break;
    found = std::any_of(buffer_.get(), buffer_.get() + n, is_data);
    left -= n;
  }
  next_ = end_ = buffer_.get();  // nothing of it is data
  ctrl_z_ = found ? ctrl_z_state::data : ctrl_z_state::white;
  return found;
}

void text_reader::skip_white_space_across_refills() {
  for (;;) {
    if (next_ == end_ && !fill(in_hole::pass)) return;
    const char* p = next_;
    const char* const e = end_;
    std::int64_t lines = 0;
    while (p != e && is_white_space(*p)) lines += *p++ == cr;
    line_ += lines;
    next_ = p;
    if (p != e) return;
  }
}

std::int32_t text_reader::read_number() {
  skip_white_space();
  number_line_ = line_;
  if (next_ == end_) {  // the end of data
    number_met_end_ = true;
    return 0;
  }
  return read_token();
}

// Anything but a line that line_scan::number_line takes goes the general way.
std::int32_t text_reader::read_number_and_skip_line() {
  std::int32_t value = 0;
  if (const char* const next_line = line_scan::number_line(next_, end_, value)) {
    next_ = next_line;
    number_line_ = line_++;
    return value;
  }
  value = read_number();
  skip_line();
  return value;
}

bool text_reader::read_record_end_in_buffer(char end_mark, std::size_t longest_line,
                                            std::string_view& line, std::int32_t& number) {
  const char* const first = next_ + 3;
  if (end_ - next_ < 4 || next_[0] != end_mark || next_[1] != cr || next_[2] != lf ||
      is_white_space(*first)) {
    return false;
  }
  const char* const line_end = find_cr(first, end_);
  // The byte after the CR must lie there too: it may be the line end's LF.
  if (end_ - line_end < 2 || static_cast<std::size_t>(line_end - first) > longest_line) {
    return false;
  }
  const char* const number_line = line_end + (line_end[1] == lf ? 2 : 1);
  const char* const next_line = line_scan::number_line(number_line, end_, number);
  if (!next_line) return false;
  line = {first, static_cast<std::size_t>(line_end - first)};
  next_ = next_line;
  number_line_ = line_ + 2;
  line_ += 3;
  return true;
}

std::size_t text_reader::read_marked_numbers(const char_set& marks,
                                             std::span<marked_number> lines) {
  if (next_ == end_) return 0;
  const char* next = next_;
  const std::size_t n =
      line_scan::marked_numbers(width_, {buffer_.get(), next_, end_}, marks, lines, next);
  if (n > 0) {
    next_ = next;
    line_ += static_cast<std::int64_t>(n);
    number_line_ = line_ - 1;
  }
  return n;
}

std::int32_t text_reader::read_token() {
  constexpr std::size_t longest = 32;
  const char* const first = next_;
  const char* const stop =
      static_cast<std::size_t>(end_ - first) > longest ? first + longest : end_;
  const char* last = first;
  while (last != stop && !is_white_space(*last)) ++last;

  std::string_view token(first, static_cast<std::size_t>(last - first));
  char pieced[longest];
  next_ = last;
  if (last == end_ && token.size() < longest) {
    // The token runs into the buffer's end: piece it together across refills.
    std::memcpy(pieced, token.data(), token.size());
    std::size_t length = token.size();
    while (length < longest && (next_ != end_ || fill()) && !is_white_space(*next_)) {
      pieced[length++] = *next_++;
    }
    token = {pieced, length};
  }
  const auto value = parse_number(token);
  if (!value) {
    record_failure({iocode::invalid_numeric_input, 0}, line_);
    return 0;
  }
  return *value;
}

bool text_reader::read_line(std::string& text, std::size_t room) {
  text.clear();
  for (;;) {
    if (next_ == end_ && !fill()) return true;
    const char* stop = find_cr(next_, end_);
    const std::size_t length = text.size() + static_cast<std::size_t>(stop - next_);
    if (length > text.capacity() && std::max(length, 2 * text.capacity()) > room) return false;
    text.append(next_, stop);
    next_ = stop;
    if (stop != end_) return true;
  }
}

void text_reader::skip_line() {
  for (;;) {
    if (next_ == end_ && !fill(in_hole::pass)) return;
    next_ = find_cr(next_, end_);
    if (next_ != end_) break;
  }
  ++next_;
  ++line_;
  if ((next_ != end_ || fill()) && *next_ == lf) ++next_;
}

}  // namespace kvalmark
