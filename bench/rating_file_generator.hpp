#pragma once

#include <cstdint>
#include <string>

namespace kvalmark::bench {

enum class order { input, ascending };

// `players` players of 10 games each (26 MB for 100000); with `ascending` the
// new ratings rise through the file, the ranking's worst case, over three
// and four digits as a club's do. The results come at random from a fixed
// seed: a repeating cycle of them is learnt by the branch predictor, which
// a club's file never lets it do.
inline std::string rating_file(int players, order kind) {
  std::string text;
  text.reserve(static_cast<std::size_t>(players) * 300);
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next_result = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return "1x0"[(state >> 32) % 3];
  };
  const std::int64_t span = 2400;  // 400 to 2799
  for (int i = 0; i < players; ++i) {
    const auto rating =
        static_cast<int>(kind == order::ascending ? 400 + std::int64_t{i} * span / players
                                                  : 1200 + (i * 7919) % 1400);
    text += "Player " + std::to_string(i + 1) + "\r\n" + std::to_string(rating) + "\r\n";
    for (int g = 0; g < 10; ++g) {
      text += next_result();
      // An opponent's name after the rating, as club files carry them.
      text += ' ' + std::to_string(rating + (g * 37) % 200 - 100) + " Opponent " +
              std::to_string(100000 + (i * 10 + g) % 100000) + "\r\n";
    }
    text += "#\r\n";
  }
  return text;
}

}  // namespace kvalmark::bench
