#include "textfile.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvalmark {
namespace {

constexpr char cr = '\r';
constexpr char lf = '\n';

constexpr auto blanks = [] {
  std::array<char, text_writer::block_size> all{};
  all.fill(' ');
  return all;
}();

// Eight bytes at p, the first in the lowest byte.
std::uint64_t load_eight(const char* p) {
  std::uint64_t bytes = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bytes, p, sizeof bytes);
  } else {
    for (int i = 7; i >= 0; --i) bytes = bytes << 8 | static_cast<unsigned char>(p[i]);
  }
  return bytes;
}

constexpr std::uint64_t every_byte(unsigned char b) { return 0x0101010101010101u * b; }

// The first CR in [first, last), or last. Most lines end within 32 bytes of
// where the search starts, closer than memchr's start-up pays off; where the
// processor compares 16 bytes at once those 32 are looked at that way first
// (measured: a run a twentieth faster than with eight bytes at a time).
// Inlined into the loop over game lines, the constants stay in registers.
[[gnu::always_inline]] inline const char* find_cr(const char* first, const char* last) {
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8(cr);
  for (int round = 0; round < 2 && last - first >= 16; ++round, first += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs))) {
      return first + std::countr_zero(static_cast<unsigned>(found));
    }
  }
#endif
  const void* r = std::memchr(first, cr, static_cast<std::size_t>(last - first));
  return r ? static_cast<const char*>(r) : last;
}

// How many bytes of `digits` (eight bytes less '0' each) are digits before
// the first that is not (8 when all are). A byte below '0' wraps past 0x7F, and the
// borrow it makes lands beyond it.
int leading_digit_count(std::uint64_t digits) {
  const std::uint64_t not_digit =
      (((digits & every_byte(0x7F)) + every_byte(0x80 - 10)) | digits) & every_byte(0x80);
  return std::countr_zero(not_digit) / 8;
}

// The number that the first `count` (1 to 8) digits make: moved to the top
// with zeros below them, then summed pairwise.
std::uint32_t digits_value(std::uint64_t digits, int count) {
  std::uint64_t v = digits << (8 * (8 - count));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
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
  next_ = end_ = buffer_.get();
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
  next_ = buffer_.get();
  end_ = next_ + n;
  // The data ends at the first Ctrl-Z: nothing after it is ever read, so the
  // buffer simply stops there.
  if (const void* z = std::memchr(next_, ctrl_z, n)) {
    end_ = static_cast<const char*>(z);
    file_ended_ = true;
    ctrl_z_hid_data_ = std::any_of(end_ + 1, next_ + n, [](char c) { return !is_white_space(c); });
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

void text_reader::skip_white_space_slowly() {
  for (;;) {
    if (next_ == end_ && !fill()) return;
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

// The usual case: at most one blank, up to seven digits ended by white space,
// and the line's CR further on in the buffer, with the byte after it there
// too, however long the opponent's name after the number. Blanks and digits
// hold no CR, so the search for it starts where the line's rest does: the
// next line's start then waits on nothing but that search, and the work on
// one line overlaps the next.
[[gnu::always_inline]] inline const char* text_reader::usual_number_and_line_end(
    const char* first, std::int32_t& value) const {
  if (end_ - first < 18) return nullptr;
  const char* const line_end = find_cr(first, end_ - 1);
  first += *first == ' ';
  const std::uint64_t digits = load_eight(first) - every_byte('0');
  const int count = leading_digit_count(digits);
  if (count < 1 || count > 7 || !is_white_space(first[count]) || line_end == end_ - 1) {
    return nullptr;
  }
  value = static_cast<std::int32_t>(digits_value(digits, count));
  return line_end + (line_end[1] == lf ? 2 : 1);
}

// Anything but the usual case goes the general way.
std::int32_t text_reader::read_number_and_skip_line() {
  std::int32_t value = 0;
  if (const char* const next_line = usual_number_and_line_end(next_, value)) {
    next_ = next_line;
    number_line_ = line_++;
    return value;
  }
  return read_number_and_skip_line_slowly();
}

std::size_t text_reader::read_marked_numbers(const char_set& marks,
                                             std::span<marked_number> lines) {
  const char* p = next_;
  std::size_t n = 0;
  for (; n < lines.size() && p != end_ && marks[static_cast<unsigned char>(*p)]; ++n) {
    const char* const next_line = usual_number_and_line_end(p + 1, lines[n].number);
    if (!next_line) break;
    lines[n].mark = *p;
    p = next_line;
  }
  if (n > 0) {
    next_ = p;
    line_ += static_cast<std::int64_t>(n);
    number_line_ = line_ - 1;
  }
  return n;
}

std::int32_t text_reader::read_number_and_skip_line_slowly() {
  const std::int32_t value = read_number();
  skip_line();
  return value;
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
    record_failure({iocode::invalid_numeric_input, 0});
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
    if (next_ == end_ && !fill()) return;
    next_ = find_cr(next_, end_);
    if (next_ != end_) break;
  }
  ++next_;
  ++line_;
  if ((next_ != end_ || fill()) && *next_ == lf) ++next_;
}

// ---- text_writer ----------------------------------------------------------

text_writer::text_writer(fileops& ops, iostatus& status)
    : ops_(ops), status_(status), buffer_(std::make_unique<char[]>(gather_size)) {}

text_writer::~text_writer() {
  if (file_ == no_file) return;
  // A writer passing each block as it filled would have passed these already.
  if (after_failure_ == after_failure::none) pass_gathered();
  ops_.close(file_);
}

void text_writer::create(const std::string& path, const file_to_spare& spare) {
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
  put_slowly(data, size);
}

void text_writer::put_slowly(const char* data, std::size_t size) {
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

void text_writer::check() {
  if (after_failure_ != after_failure::none) {
    after_failure_ = after_failure::none;  // its failure is pending: raised below
  } else if (step_ends_.empty() || step_ends_.back() != used_) {
    step_ends_.push_back(used_);
  }
  status_.check();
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
