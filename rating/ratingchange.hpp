#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kvalmark {

namespace bands {

// The lower limit of bands 1 to 15; each limit opens its band.
inline constexpr std::array<std::int64_t, 15> limits{11,  34,  57,  80,  103, 127, 152, 179,
                                                     208, 237, 271, 309, 353, 410, 500};
inline constexpr std::int32_t halving_threshold = 2200;

// The band of every difference below the top band's limit, looked up at once.
inline constexpr auto of_difference = [] {
  std::array<std::uint8_t, 500> all{};
  for (std::size_t a = 0; a < all.size(); ++a) {
    all[a] = static_cast<std::uint8_t>(
        std::upper_bound(limits.begin(), limits.end(), static_cast<std::int64_t>(a)) -
        limits.begin());
  }
  return all;
}();

inline int index(std::int64_t absolute_difference) {
  return absolute_difference < static_cast<std::int64_t>(of_difference.size())
             ? of_difference[static_cast<std::size_t>(absolute_difference)]
             : static_cast<int>(limits.size());  // the top band
}

}  // namespace bands

// The change one game brings a player of rating `own` against `opponent`
// before any halving, a whole number of points, for a score in 32nds of a
// point (32 a win, 16 a draw, 0 a loss). Each table value is
// 32 * (score - expected) with score 1, 0.5 or 0 and the expected score
// (16 + k) / 32 for the higher-rated side, (16 - k) / 32 else, so one
// formula serves all three results.
inline int unhalved_scorechange(std::int32_t own, std::int32_t opponent, int score_32ths) {
  const std::int64_t difference = std::int64_t{own} - opponent;
  const int k = bands::index(difference < 0 ? -difference : difference);
  const int expected_32ths = difference > 0 ? 16 + k : 16 - k;
  return score_32ths - expected_32ths;
}
inline bool halved(std::int32_t own) { return own >= bands::halving_threshold; }
// Rating points one game brings, from the 1971 table of sixteen
// rating-difference bands, halved from 2200 up. The run calls this one with
// the score it takes from the result character without branching on it,
// since results follow no pattern a processor could predict, and inline, so
// that the loop over a player's games keeps the table at hand.
inline double scorechange(std::int32_t own, std::int32_t opponent, int score_32ths) {
  const double value = unhalved_scorechange(own, opponent, score_32ths);
  return halved(own) ? value * 0.5 : value;
}

// The table's three result columns, by name; the run's scorechange with the
// score of each, so that their tests are the run's.
inline double winchange(std::int32_t own, std::int32_t opponent) {
  return scorechange(own, opponent, 32);
}
inline double drawchange(std::int32_t own, std::int32_t opponent) {
  return scorechange(own, opponent, 16);
}
inline double losschange(std::int32_t own, std::int32_t opponent) {
  return scorechange(own, opponent, 0);
}

}  // namespace kvalmark
