#pragma once

#include <vector>

namespace kvalmark {

// How wide the reader's block scan looks at once: eight bytes in a 64-bit
// word on any processor, sixteen with SSE2 (every x86-64 has it), 32 with
// AVX2 where the processor has it. Every width reads alike; the widest is
// the fastest.
enum class scan_width { words, sse2, avx2 };

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define KVALMARK_X86_SCAN 1
#endif

// The widths this processor runs, narrowest first.
inline std::vector<scan_width> available_scan_widths() {
  std::vector<scan_width> widths{scan_width::words};
#if defined(KVALMARK_X86_SCAN)
  widths.push_back(scan_width::sse2);
  if (__builtin_cpu_supports("avx2")) widths.push_back(scan_width::avx2);
#endif
  return widths;
}

inline scan_width widest_scan_width() { return available_scan_widths().back(); }

}  // namespace kvalmark
