#pragma once

// The reader's fast paths: whole lines of a number's form found in the
// buffer without refilling it. Each reads what the reader's general calls
// read, or leaves the line to them; the differential fuzz target holds them
// to that.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "byte_scan.hpp"
#include "scan_width.hpp"

namespace kvalmark::line_scan {

// White space, as the reader takes it: every byte up to 32 (the buffer
// holds no Ctrl-Z, since the data ends before it).
inline bool is_white_space(char c) { return static_cast<unsigned char>(c) <= ' '; }

// A line's rest from `first`: at most one blank, up to seven digits ended by
// white space, and the line's CR further on before `end`, with the byte
// after it there too, however long the opponent's name after the number.
// Gives the number and where the next line begins; nullptr for a line of
// any other form or one that does not lie whole before `end`. Blanks and
// digits hold no CR, so the search for it starts where the line's rest
// does: the next line's start then waits on nothing but that search.
[[gnu::always_inline]] inline const char* number_line(const char* first, const char* end,
                                                      std::int32_t& value) {
  if (end - first < 18) return nullptr;
  const char* const line_end = byte_scan::find_cr(first, end - 1);
  first += *first == ' ';
  const std::uint64_t digits = byte_scan::load_eight(first) - byte_scan::every_byte('0');
  const int count = byte_scan::leading_digit_count(digits);
  if (count < 1 || count > 7 || !is_white_space(first[count]) || line_end == end - 1) {
    return nullptr;
  }
  value = static_cast<std::int32_t>(byte_scan::digits_value(digits, count));
  return line_end + (line_end[1] == '\n' ? 2 : 1);
}

// A line of one character and a number, as a game is written.
struct marked_number {
  char mark;
  std::int32_t number;
};
using char_set = std::array<bool, 256>;

// The buffer the scans run over: it begins a block of block_size bytes, so
// that its blocks are the cache's lines; the data runs from `next` to `end`.
inline constexpr std::size_t block_size = 64;
struct buffer_view {
  const char* start;
  const char* next;
  const char* end;
};

// Lines from `in.next` that begin with one of `marks` followed by what
// number_line takes, into `lines` (as many as it holds), in the given
// width; each width finds the same lines. Stops before any other line and
// before one that does not lie whole in the buffer. Returns how many, and
// sets `next` to where the line after them begins.
std::size_t marked_numbers(scan_width width, const buffer_view& in, const char_set& marks,
                           std::span<marked_number> lines, const char*& next);

}  // namespace kvalmark::line_scan
