#pragma once

#include <string>

namespace kvalmark::bench {

enum class order { input, ascending };

// `players` players of 10 games each (27 MB for 100000); with `ascending` the new ratings rise
// through the file, the ranking's worst case.
inline std::string rating_file(int players, order kind) {
  std::string text;
  text.reserve(static_cast<std::size_t>(players) * 300);
  for (int i = 0; i < players; ++i) {
    const int rating = kind == order::ascending ? 1000 + i : 1200 + (i * 7919) % 1400;
    text += "Player " + std::to_string(i + 1) + "\r\n" + std::to_string(rating) + "\r\n";
    for (int g = 0; g < 10; ++g) {
      const char result = "1x0"[(i + g) % 3];
      text += result;
      // An opponent's name after the rating, as club files carry them.
      text += ' ' + std::to_string(rating + (g * 37) % 200 - 100) + " Opponent " +
              std::to_string(100000 + (i * 10 + g) % 100000) + "\r\n";
    }
    text += "#\r\n";
  }
  return text;
}

}  // namespace kvalmark::bench
