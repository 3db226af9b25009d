#include "byte_scan.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvalmark {
namespace {

using namespace byte_scan;

// Eight bytes, how many digits lead them, and the number those make.
struct digits_case {
  const char* bytes;
  int count;
  std::uint32_t value;
};

TEST(ByteScan, LeadingDigitsAndTheirValue) {
  // clang-format off
  const std::vector<digits_case> cases = {
  //  bytes        count  value
      {"1850    ",  4,    1850},
      {"12345678",  8,    12345678},
      {"0000000 ",  7,    0},
      {"9999999\r", 7,    9999999},
      {"7\t......", 1,    7},
      {"90 31850",  2,    90},        // the digits after the blank are not its
      {"905 1234",  3,    905},
      {"1099\r\n12", 4,    1099},
      {"4095    ",  4,    4095},      // four digits take two rounds in 32 bits
      {"4096    ",  4,    4096},
      {"9999\r\n12", 4,    9999},
      {"98765 12",  5,    98765},
      {"4080604 ",  7,    4080604},
      {"1/345678",  1,    1},         // '/' lies just below '0'
      {"12:45678",  2,    12},        // ':' just above '9'
      {"\x80" "1234567", 0, 0},       // bytes from 128 up are no digits
      {"\xB0" "1234567", 0, 0},       // nor is '0' with its top bit set
      {" 1850   ",  0,    0},
      {"$5dc    ",  0,    0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("bytes '") + c.bytes + "'");
    const std::uint64_t digits = load_eight(c.bytes) - every_byte('0');
    EXPECT_EQ(leading_digit_count(digits), c.count);
    if (c.count > 0) {
      EXPECT_EQ(digits_value(digits, c.count), c.value);
    }
  }
}

TEST(ByteScan, LoadEightPutsTheFirstByteLowest) {
  EXPECT_EQ(load_eight("\x01\x02\x03\x04\x05\x06\x07\x08"), 0x0807060504030201u);
}

// Where the first CR lies, searched from `from` to `to`; every place in and
// around the 32 bytes the vector compares first, and beyond them.
TEST(ByteScan, FindCrAtEveryPlace) {
  for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
    for (std::size_t at = 0; at <= length; ++at) {
      SCOPED_TRACE("CR at " + std::to_string(at) + " of " + std::to_string(length));
      std::string bytes(length, 'a');
      if (at < length) bytes[at] = '\r';
      bytes += '\r';  // past the end searched: never found
      const char* first = bytes.data();
      EXPECT_EQ(find_cr(first, first + length) - first, static_cast<std::ptrdiff_t>(at));
    }
  }
  const std::string two = "ab\rcd\r";
  EXPECT_EQ(find_cr(two.data(), two.data() + two.size()) - two.data(), 2);
}

// The mask of a block's CRs, in each width the processor has: a CR at every
// place, among bytes that differ from a CR in one bit only, and every byte
// value beside one.
TEST(ByteScan, CrMaskInEveryWidth) {
  const auto mask_in = [](scan_width width, const char* block) -> std::uint64_t {
    switch (width) {
#if defined(KVALMARK_X86_SCAN)
      case scan_width::avx2: return cr_mask_avx2(block);
      case scan_width::sse2: return cr_mask_sse2(block);
#endif
      default: return cr_mask_words(block);
    }
  };
  std::vector<std::string> blocks;
  std::vector<std::uint64_t> masks;
  for (int at = 0; at < 64; ++at) {
    std::string near_misses(64, '\0');
    for (int i = 0; i < 64; ++i) near_misses[i] = static_cast<char>('\r' ^ (1 << (i % 8)));
    near_misses[at] = '\r';
    blocks.push_back(near_misses);
    masks.push_back(std::uint64_t{1} << at);
  }
  for (int value = 0; value < 256; ++value) {
    std::string block(64, static_cast<char>(value));
    block[value % 64] = '\r';
    blocks.push_back(block);
    masks.push_back(value == '\r' ? ~std::uint64_t{0} : std::uint64_t{1} << (value % 64));
  }
  blocks.push_back(std::string(64, '\r'));
  masks.push_back(~std::uint64_t{0});
  for (const scan_width width : available_scan_widths()) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      SCOPED_TRACE("width " + std::to_string(static_cast<int>(width)) + ", block " +
                   std::to_string(i));
      EXPECT_EQ(mask_in(width, blocks[i].data()), masks[i]);
    }
  }
}

}  // namespace
}  // namespace kvalmark
