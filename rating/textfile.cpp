#include "textfile.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace kvalmark {
namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';

// White space is every byte from 0 to 32 but Ctrl-Z, which never reaches
// these tests: the buffer ends before it. c is a byte or peek()'s -1.
bool is_white_space(int c) { return static_cast<unsigned>(c) <= ' '; }

// The first CR in [first, last), or last.
const char* find_cr(const char* first, const char* last) {
  const void* r = std::memchr(first, cr, static_cast<std::size_t>(last - first));
  return r ? static_cast<const char*>(r) : last;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "$" and hexadecimal digits up to FFFFFFFF, taken as two's complement.
std::optional<std::int32_t> parse_hexadecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An optional sign and decimal digits within the 32-bit signed range.
std::optional<std::int32_t> parse_decimal(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                            : static_cast<std::int64_t>(value));
}

std::optional<std::int32_t> parse_number(std::string_view token) {
  if (!token.empty() && token.front() == '$') return parse_hexadecimal(token.substr(1));
  return parse_decimal(token);
}

}  // namespace

// ---- text_reader ----------------------------------------------------------

text_reader::text_reader(fileops& ops, iostatus& status) : ops_(ops), status_(status) {}

text_reader::~text_reader() {
  if (file_ != no_file) ops_.close(file_);
}

void text_reader::open(const std::string& path) {
  file_error error = ops_.open_read(path, file_);
  if (!error) {
    error = ops_.identify(file_, identity_);
    if (error) {
      ops_.close(file_);
      file_ = no_file;
    }
  }
  if (error) {
    status_.fail(error);
    return;
  }
  file_ended_ = false;
  if (!buffer_) buffer_ = std::make_unique<char[]>(buffer_size);
  pos_ = end_ = 0;
  line_ = 1;
  saw_cr_ = saw_lf_ = ctrl_z_hid_data_ = number_met_end_ = false;
}

void text_reader::close() {
  if (file_ == no_file) return;
  const file_error error = ops_.close(file_);
  file_ = no_file;
  file_ended_ = true;
  if (error) status_.fail(error);
}

bool text_reader::fill() {
  if (file_ended_) return false;
  std::size_t n = 0;
  const file_error error = ops_.read(file_, buffer_.get(), buffer_size, n);
  if (error || n == 0) {
    // A failed read ends the data too; the run's check after it raises it.
    if (error) record_failure(error);
    file_ended_ = true;
    return false;
  }
  pos_ = 0;
  end_ = n;
  // The data ends at the first Ctrl-Z: nothing after it is ever read, so the
  // buffer simply stops there.
  if (const void* z = std::memchr(buffer_.get(), ctrl_z, end_)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.get());
    file_ended_ = true;
    ctrl_z_hid_data_ = std::any_of(buffer_.get() + end_ + 1, buffer_.get() + n, [](char c) {
      return !is_white_space(static_cast<unsigned char>(c));
    });
  }
  // Once a CR is seen the line ends are settled: a file with CR line ends
  // pays for two searches that stop at its first line end, one without any
  // CR for a pass over each buffer.
  if (!saw_cr_) {
    saw_cr_ = std::memchr(buffer_.get(), cr, end_) != nullptr;
    saw_lf_ = saw_lf_ || std::memchr(buffer_.get(), lf, end_) != nullptr;
  }
  return pos_ != end_;
}

void text_reader::skip_white_space() {
  for (;;) {
    if (pos_ == end_ && !fill()) return;
    const char* p = buffer_.get() + pos_;
    const char* const e = buffer_.get() + end_;
    while (p != e && is_white_space(static_cast<unsigned char>(*p))) {
      if (*p == cr) ++line_;
      ++p;
    }
    pos_ = static_cast<std::size_t>(p - buffer_.get());
    if (p != e) return;
  }
}

bool text_reader::seek_end() {
  skip_white_space();
  return peek() < 0;
}

char text_reader::read_char() {
  const int c = peek();
  if (c < 0) return static_cast<char>(ctrl_z);
  ++pos_;
  if (c == cr) ++line_;
  return static_cast<char>(c);
}

std::int32_t text_reader::read_number() {
  skip_white_space();
  if (pos_ == end_) {  // the end of data
    number_met_end_ = true;
    return 0;
  }
  constexpr std::size_t longest = 32;
  const char* const first = buffer_.get() + pos_;
  const char* const stop = buffer_.get() + std::min(end_, pos_ + longest);
  const char* last = first;
  while (last != stop && !is_white_space(static_cast<unsigned char>(*last))) ++last;

  std::string_view token(first, static_cast<std::size_t>(last - first));
  char pieced[longest];
  pos_ += token.size();
  if (last == buffer_.get() + end_ && token.size() < longest) {
    // The token runs into the buffer's end: piece it together across refills.
    std::memcpy(pieced, token.data(), token.size());
    std::size_t length = token.size();
    for (int c = peek(); length < longest && c >= 0 && !is_white_space(c); c = peek()) {
      pieced[length++] = static_cast<char>(c);
      ++pos_;
    }
    token = {pieced, length};
  }
  const auto value = parse_number(token);
  if (!value) {
    record_failure({iocode::invalid_numeric_input, 0});
    return 0;
  }
  return *value;
}

void text_reader::read_line(std::string& text) {
  text.clear();
  for (;;) {
    if (pos_ == end_ && !fill()) return;
    const char* p = buffer_.get() + pos_;
    const char* const e = buffer_.get() + end_;
    const char* stop = find_cr(p, e);
    text.append(p, stop);
    pos_ = static_cast<std::size_t>(stop - buffer_.get());
    if (stop != e) return;
  }
}

void text_reader::skip_line() {
  for (;;) {
    if (pos_ == end_ && !fill()) return;
    const char* p = buffer_.get() + pos_;
    const char* const e = buffer_.get() + end_;
    const char* stop = find_cr(p, e);
    pos_ = static_cast<std::size_t>(stop - buffer_.get());
    if (stop == e) continue;
    ++pos_;
    ++line_;
    if (peek() == lf) ++pos_;
    return;
  }
}

// ---- text_writer ----------------------------------------------------------

text_writer::text_writer(fileops& ops, iostatus& status) : ops_(ops), status_(status) {}

text_writer::~text_writer() {
  if (file_ != no_file) ops_.close(file_);
}

void text_writer::release() {
  ops_.close(file_);
  file_ = no_file;
}

void text_writer::create(const std::string& path, std::optional<file_identity> input) {
  file_error error = ops_.open_write(path, file_);
  if (error) {
    status_.fail(error);
    return;
  }
  file_identity identity;
  error = ops_.identify(file_, identity);
  if (!error && identity == input) error = {iocode::sharing_violation, 0};
  if (!error) error = ops_.truncate(file_, 0);
  if (error) {
    release();  // left as it was
    status_.fail(error);
    return;
  }
  used_ = 0;
  passed_ = 0;
}

bool text_writer::pass_block() {
  std::size_t taken = 0;
  const file_error error = ops_.write(file_, buffer_, used_, taken);
  const std::size_t size = used_;
  used_ = 0;  // the block is gone whether or not the file took it
  if (error) {
    status_.fail(error);
    return false;
  }
  if (taken < size) {
    // Keep the file to whole blocks, as if the part never arrived.
    ops_.truncate(file_, passed_);
    status_.fail(iocode::disk_full);
    return false;
  }
  passed_ += static_cast<std::int64_t>(taken);
  return true;
}

void text_writer::put(const char* data, std::size_t size) {
  if (size == 0) return;            // an empty text may come without any storage
  if (size < block_size - used_) {  // the usual case: no block boundary
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
    return;
  }
  while (size > 0) {
    const std::size_t room = std::min(size, block_size - used_);
    std::memcpy(buffer_ + used_, data, room);
    used_ += room;
    data += room;
    size -= room;
    if (used_ == block_size) pass_block();
  }
}

void text_writer::put_blanks(std::int64_t count) {
  static const auto blanks = [] {
    std::array<char, block_size> all{};
    all.fill(' ');
    return all;
  }();
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(count, block_size));
    put(blanks.data(), piece);
    count -= static_cast<std::int64_t>(piece);
  }
}

void text_writer::write_text(std::string_view text, std::int64_t width) {
  const auto length = static_cast<std::int64_t>(text.size());
  if (width > length) put_blanks(width - length);
  put(text.data(), text.size());
}

void text_writer::write_integer(std::int64_t value, std::int64_t width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  write_text({digits, static_cast<std::size_t>(result.ptr - digits)}, width);
}

void text_writer::write_char(char c) { put(&c, 1); }

void text_writer::end_line() { put("\r\n", 2); }

void text_writer::close() {
  if (file_ == no_file) return;
  // When the rest does not arrive the file stays open; the run releases it.
  if (used_ > 0 && !pass_block()) return;
  const file_error error = ops_.close(file_);
  file_ = no_file;
  if (error) status_.fail(error);
}

}  // namespace kvalmark
