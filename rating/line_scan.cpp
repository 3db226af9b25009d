#include "line_scan.hpp"

#include <bit>

namespace kvalmark::line_scan {
namespace {

using byte_scan::digits_value;
using byte_scan::every_byte;
using byte_scan::leading_digit_count;
using byte_scan::load_eight;

// Lines one by one, each end found by its own search.
std::size_t marked_numbers_one_by_one(const buffer_view& in, const char_set& marks,
                                      std::span<marked_number> lines, const char* p, std::size_t n,
                                      const char*& next) {
  for (; n < lines.size() && p != in.end && marks[static_cast<unsigned char>(*p)]; ++n) {
    const char* const next_line = number_line(p + 1, in.end, lines[n].number);
    if (!next_line) break;
    lines[n].mark = *p;
    p = next_line;
  }
  next = p;
  return n;
}

// Lines in the buffer's whole blocks, their ends taken from each block's
// mask of CRs in turn; a line is taken only where number_line's rules hold,
// and its end is the first CR after its mark, as find_cr finds it. Where a
// line's end lies past the whole blocks, the lines go on one by one.
template <std::uint64_t (*cr_mask)(const char*)>
[[gnu::always_inline]] inline std::size_t marked_numbers_by_blocks(const buffer_view& in,
                                                                   const char_set& marks,
                                                                   std::span<marked_number> lines,
                                                                   const char*& next) {
  const char* p = in.next;
  const char* const end = in.end;
  std::size_t n = 0;
  const char* block = in.start + ((p - in.start) & -std::ptrdiff_t{block_size});
  if (end - block < std::ptrdiff_t{block_size}) {
    return marked_numbers_one_by_one(in, marks, lines, p, 0, next);
  }
  // The CRs of `block` from p on: p begins a line, so none lies between it
  // and the previous line's CR.
  std::uint64_t crs = cr_mask(block) & (~std::uint64_t{0} << (p - block));
  // The next block's CRs are found before they are needed, while it lies
  // whole in the buffer (0 when it does not): a line that ends in it then
  // waits on nothing.
  const auto after_whole = [end](const char* b) {
    return end - (b + block_size) >= std::ptrdiff_t{block_size};
  };
  std::uint64_t next_crs = after_whole(block) ? cr_mask(block + block_size) : 0;
  while (n < lines.size() && end - p >= 19 && marks[static_cast<unsigned char>(*p)]) {
    const char* first = p + 1;
    first += *first == ' ';
    const std::uint64_t digits = load_eight(first) - every_byte('0');
    const int count = leading_digit_count(digits);
    if (count < 1 || count > 7 || !is_white_space(first[count])) break;
    while (crs == 0 && after_whole(block)) {
      block += block_size;
      crs = next_crs;
      next_crs = after_whole(block) ? cr_mask(block + block_size) : 0;
    }
    if (crs == 0) break;  // past the whole blocks
    const char* const line_end = block + std::countr_zero(crs);
    crs &= crs - 1;
    if (end - line_end < 2) break;
    lines[n].mark = *p;
    lines[n].number = static_cast<std::int32_t>(digits_value(digits, count));
    ++n;
    p = line_end + (line_end[1] == '\n' ? 2 : 1);
  }
  return marked_numbers_one_by_one(in, marks, lines, p, n, next);
}

#if defined(KVALMARK_X86_SCAN)
std::size_t marked_numbers_sse2(const buffer_view& in, const char_set& marks,
                                std::span<marked_number> lines, const char*& next) {
  return marked_numbers_by_blocks<byte_scan::cr_mask_sse2>(in, marks, lines, next);
}

// Built for AVX2, called only where the processor has it; everything it
// calls is built into it, for AVX2 too.
[[gnu::target("avx2"), gnu::flatten]] std::size_t marked_numbers_avx2(
    const buffer_view& in, const char_set& marks, std::span<marked_number> lines,
    const char*& next) {
  return marked_numbers_by_blocks<byte_scan::cr_mask_avx2>(in, marks, lines, next);
}
#endif

}  // namespace

std::size_t marked_numbers(scan_width width, const buffer_view& in, const char_set& marks,
                           std::span<marked_number> lines, const char*& next) {
  switch (width) {
#if defined(KVALMARK_X86_SCAN)
    case scan_width::avx2: return marked_numbers_avx2(in, marks, lines, next);
    case scan_width::sse2: return marked_numbers_sse2(in, marks, lines, next);
#endif
    default: return marked_numbers_by_blocks<byte_scan::cr_mask_words>(in, marks, lines, next);
  }
}

}  // namespace kvalmark::line_scan
