#pragma once

// Byte scanning for the reader's fast paths: eight bytes at a time in a
// 64-bit word (SWAR), sixteen with SSE2 and, where the processor has it, 32
// with AVX2. Each is proved against the plain reading by the differential
// fuzz target.
#include <bit>
#include <cstdint>
#include <cstring>

#include "scan_width.hpp"

#if defined(KVALMARK_X86_SCAN)
#include <immintrin.h>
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
// processor compares 16 bytes at once those 32 are looked at that way first.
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
// with zeros below them, then summed pairwise. Up to four, as ratings are,
// two rounds in 32 bits serve.
inline std::uint32_t digits_value(std::uint64_t digits, int count) {
  if (count <= 4) {
    auto v = static_cast<std::uint32_t>(digits) << (8 * (4 - count));
    v = (v * 10 + (v >> 8)) & 0x00FF00FFu;
    return (v * 100 + (v >> 16)) & 0xFFFFu;
  }
  std::uint64_t v = digits << (8 * (8 - count));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

// Bit i set where block[i] is a CR, for the 64 bytes at `block`, in each
// width. The reader finds a run of lines' ends from one such mask instead of
// searching for each line's end in turn.
[[gnu::always_inline]] inline std::uint64_t cr_mask_words(const char* block) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 8; ++i) {
    const std::uint64_t v = load_eight(block + 8 * i) ^ every_byte('\r');
    // The top bit of each byte that is zero, exactly (no borrow between bytes).
    const std::uint64_t zero =
        ~(((v & every_byte(0x7F)) + every_byte(0x7F)) | v | every_byte(0x7F));
    // Those eight top bits gathered into the low byte.
    mask |= ((zero >> 7) * 0x0102040810204080u >> 56) << (8 * i);
  }
  return mask;
}

#if defined(KVALMARK_X86_SCAN)
[[gnu::always_inline]] inline std::uint64_t cr_mask_sse2(const char* block) {
  const __m128i crs = _mm_set1_epi8('\r');
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    mask |= static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs))))
            << (16 * i);
  }
  return mask;
}

// Inlined only into a caller built for AVX2 (which gnu::flatten brings about).
[[gnu::target("avx2")]] inline std::uint64_t cr_mask_avx2(const char* block) {
  const __m256i crs = _mm256_set1_epi8('\r');
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  const auto low_bits = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, crs)));
  const auto high_bits = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, crs)));
  return static_cast<std::uint64_t>(high_bits) << 32 | low_bits;
}
#endif

}  // namespace kvalmark::byte_scan
