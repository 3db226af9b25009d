#include "ratingchange.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kvalmark {
namespace {

struct band_row {
  int band;
  std::int64_t low, high;  // absolute difference
  int win_higher, draw_higher, loss_higher;
  int win_lower, draw_lower, loss_lower;
};

// The 1971 table, written out as printed so that the code's formula is
// checked against the table and not against itself.
// clang-format off
//  band   A from  to    higher: win draw loss   lower: win draw loss
const std::vector<band_row> table = {
    { 0,    0,   10,    16,   0, -16,    16,   0, -16},
    { 1,   11,   33,    15,  -1, -17,    17,   1, -15},
    { 2,   34,   56,    14,  -2, -18,    18,   2, -14},
    { 3,   57,   79,    13,  -3, -19,    19,   3, -13},
    { 4,   80,  102,    12,  -4, -20,    20,   4, -12},
    { 5,  103,  126,    11,  -5, -21,    21,   5, -11},
    { 6,  127,  151,    10,  -6, -22,    22,   6, -10},
    { 7,  152,  178,     9,  -7, -23,    23,   7,  -9},
    { 8,  179,  207,     8,  -8, -24,    24,   8,  -8},
    { 9,  208,  236,     7,  -9, -25,    25,   9,  -7},
    {10,  237,  270,     6, -10, -26,    26,  10,  -6},
    {11,  271,  308,     5, -11, -27,    27,  11,  -5},
    {12,  309,  352,     4, -12, -28,    28,  12,  -4},
    {13,  353,  409,     3, -13, -29,    29,  13,  -3},
    {14,  410,  499,     2, -14, -30,    30,  14,  -2},
    {15,  500, 1000,     1, -15, -31,    31,  15,  -1},
};
// clang-format on

TEST(RatingChangeTable, EveryBandAtBothBordersInBothDirections) {
  const std::int32_t own = 1500;  // below the halving threshold either way
  for (const auto& row : table) {
    for (const std::int64_t a : {row.low, row.high}) {
      SCOPED_TRACE("band " + std::to_string(row.band) + ", difference " + std::to_string(a));
      const auto opponent_below = static_cast<std::int32_t>(own - a);
      const auto opponent_above = static_cast<std::int32_t>(own + a);
      if (a > 0) {
        EXPECT_EQ(winchange(own, opponent_below), row.win_higher);
        EXPECT_EQ(drawchange(own, opponent_below), row.draw_higher);
        EXPECT_EQ(losschange(own, opponent_below), row.loss_higher);
      }
      EXPECT_EQ(winchange(own, opponent_above), row.win_lower);
      EXPECT_EQ(drawchange(own, opponent_above), row.draw_lower);
      EXPECT_EQ(losschange(own, opponent_above), row.loss_lower);
    }
  }
}

struct game_case {
  std::int32_t own, opponent;
  double win, draw, loss;
};

TEST(RatingChangeTable, HalvingAndExtremes) {
  constexpr auto min = std::numeric_limits<std::int32_t>::min();
  constexpr auto max = std::numeric_limits<std::int32_t>::max();
  // clang-format off
  const std::vector<game_case> cases = {
      {1500, 1500, 16, 0, -16},
      {2199, 2199, 16, 0, -16},       // just below the threshold
      {2200, 2200, 8, 0, -8},         // the threshold itself halves
      {2200, 2189, 7.5, -0.5, -8.5},
      {2200, 2700, 15.5, 7.5, -0.5},
      {2100, 2600, 31, 15, -1},       // the opponent's rating never halves
      {-100, 0, 20, 4, -12},          // negative ratings are looked up by difference
      {min, max, 31, 15, -1},         // a 33-bit difference, own lower
      {max, min, 0.5, -7.5, -15.5},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.own) + " against " + std::to_string(c.opponent));
    EXPECT_EQ(winchange(c.own, c.opponent), c.win);
    EXPECT_EQ(drawchange(c.own, c.opponent), c.draw);
    EXPECT_EQ(losschange(c.own, c.opponent), c.loss);
  }
}

}  // namespace
}  // namespace kvalmark
