#pragma once

// Byte scanning for the reader's fast paths: eight bytes at a time in a
// 64-bit word (SWAR) and, where the processor has it, sixteen with SSE2.
// Each is proved against the plain reading by the differential fuzz target.
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvalmark::byte_scan {

// Eight bytes at p, the first in the lowest byte.
inline std::uint64_t load_eight(const char* p) {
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
  const __m128i crs = _mm_set1_epi8('\r');
  for (int round = 0; round < 2 && last - first >= 16; ++round, first += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs))) {
      return first + std::countr_zero(static_cast<unsigned>(found));
    }
  }
#endif
  const void* r = std::memchr(first, '\r', static_cast<std::size_t>(last - first));
  return r ? static_cast<const char*>(r) : last;
}

// How many bytes of `digits` (eight bytes less '0' each) are digits before
// the first that is not (8 when all are). A byte below '0' wraps past 0x7F,
// and the borrow it makes lands beyond it.
inline int leading_digit_count(std::uint64_t digits) {
  const std::uint64_t not_digit =
      (((digits & every_byte(0x7F)) + every_byte(0x80 - 10)) | digits) & every_byte(0x80);
  return std::countr_zero(not_digit) / 8;
}

// The number that the first `count` (1 to 8) digits make: moved to the top
// with zeros below them, then summed pairwise.
inline std::uint32_t digits_value(std::uint64_t digits, int count) {
  std::uint64_t v = digits << (8 * (8 - count));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

}  // namespace kvalmark::byte_scan
