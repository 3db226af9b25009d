#include "ratingchange.hpp"

#include <algorithm>
#include <array>

namespace kvalmark {
namespace {

// The lower limit of bands 1 to 15; each limit opens its band.
constexpr std::array<std::int64_t, 15> band_limits{11,  34,  57,  80,  103, 127, 152, 179,
                                                   208, 237, 271, 309, 353, 410, 500};
constexpr std::int32_t halving_threshold = 2200;

// The band of every difference below the top band's limit, looked up at once.
constexpr auto band_of = [] {
  std::array<std::uint8_t, 500> bands{};
  for (std::size_t a = 0; a < bands.size(); ++a) {
    bands[a] = static_cast<std::uint8_t>(
        std::upper_bound(band_limits.begin(), band_limits.end(), static_cast<std::int64_t>(a)) -
        band_limits.begin());
  }
  return bands;
}();

int band_index(std::int64_t absolute_difference) {
  return absolute_difference < static_cast<std::int64_t>(band_of.size())
             ? band_of[static_cast<std::size_t>(absolute_difference)]
             : 15;
}

}  // namespace

// Each table value is 32 * (score - expected) with score 1, 0.5 or 0 and the
// expected score (16 + k) / 32 for the higher-rated side, (16 - k) / 32 else.
double scorechange(std::int32_t own, std::int32_t opponent, int score_32ths) {
  const std::int64_t difference = std::int64_t{own} - opponent;
  const int k = band_index(difference < 0 ? -difference : difference);
  const int expected_32ths = difference > 0 ? 16 + k : 16 - k;
  const double value = score_32ths - expected_32ths;
  return own >= halving_threshold ? value * 0.5 : value;
}

double winchange(std::int32_t own, std::int32_t opponent) { return scorechange(own, opponent, 32); }
double drawchange(std::int32_t own, std::int32_t opponent) {
  return scorechange(own, opponent, 16);
}
double losschange(std::int32_t own, std::int32_t opponent) { return scorechange(own, opponent, 0); }

}  // namespace kvalmark
