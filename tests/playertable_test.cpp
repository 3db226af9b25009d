#include "playertable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "fileops.hpp"

namespace kvalmark {
namespace {

void store_ratings(const std::vector<std::int32_t>& ratings) {
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    storeplayer(static_cast<std::int32_t>(i + 1),
                {'+', "p" + std::to_string(i + 1), ratings[i], 0.0, static_cast<std::int32_t>(i)});
  }
}

std::vector<std::string> names(std::int32_t count) {
  std::vector<std::string> result;
  for (std::int32_t i = 1; i <= count; ++i) result.emplace_back(loadplayer(i).name);
  return result;
}

// The straight insertion sort the ranking must agree with, on plain pairs.
std::vector<std::string> insertion_sorted(const std::vector<std::int32_t>& ratings) {
  std::vector<std::pair<std::int32_t, std::string>> entries;
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    entries.emplace_back(ratings[i], "p" + std::to_string(i + 1));
  }
  for (std::size_t i = 1; i < entries.size(); ++i) {
    for (std::size_t j = i; j > 0 && entries[j].first > entries[j - 1].first; --j) {
      std::swap(entries[j], entries[j - 1]);
    }
  }
  std::vector<std::string> result;
  for (auto& e : entries) result.push_back(e.second);
  return result;
}

TEST(SortPlayers, EqualRatingsKeepInputOrderWhenAHigherOnePassesThem) {
  store_ratings({1500, 1500, 1600});
  sortplayers(1, 3);
  EXPECT_EQ(names(3), (std::vector<std::string>{"p3", "p1", "p2"}));
  EXPECT_EQ(loadplayer(1).games, 2);  // entries move whole
}

// Narrow spans are ranked by counting, wide ones by merging: both agree
// with the insertion sort, on either side of where one takes over.
TEST(SortPlayers, AgreesWithInsertionSortOnManyTiesWhateverTheSpan) {
  std::mt19937 random(7);
  struct span_case {
    std::int32_t lowest, highest;  // of 1500 random ratings
    bool extremes;                 // with the 32-bit limits added
  };
  // clang-format off
  const span_case cases[] = {
  //  lowest       highest      extremes
      {1990,       2010,        false},
      {1990,       2010,        true},
      {0,          3004,        false},   // 1502 entries, a span of 3004: counted
      {0,          3005,        false},   // one more: merged (if both ends are drawn)
      {-1000000,   1000000,     false},
      {-2147483647 - 1, 2147483647, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    for (int round = 0; round < 3; ++round) {
      std::uniform_int_distribution<std::int32_t> rating(c.lowest, c.highest);
      std::vector<std::int32_t> ratings(1500);
      for (auto& r : ratings) r = rating(random);
      if (c.extremes) {
        ratings.push_back(-2147483647 - 1);
        ratings.push_back(2147483647);
      } else {
        ratings.push_back(c.lowest);
        ratings.push_back(c.highest);
      }
      store_ratings(ratings);
      sortplayers(1, static_cast<std::int32_t>(ratings.size()));
      EXPECT_EQ(names(static_cast<std::int32_t>(ratings.size())), insertion_sorted(ratings))
          << c.lowest << " to " << c.highest;
    }
  }
}

// A full table, with the ratings of a club's worst case rising through it
// (counted) and scattered far wider (merged): the sorts that gather into
// the table's second array, up to its last entry.
TEST(SortPlayers, AFullTableRanksAsAStableSortDoes) {
  const std::size_t count = player_capacity;
  const std::vector<std::function<std::int32_t(std::int64_t)>> kinds = {
      [&](std::int64_t i) { return static_cast<std::int32_t>(400 + i * 2400 / player_capacity); },
      [](std::int64_t i) { return static_cast<std::int32_t>(i * 7919 % 1000003 - 500000); },
  };
  for (const auto& rating_of : kinds) {
    std::vector<std::int32_t> ratings(count);
    for (std::size_t i = 0; i < count; ++i) ratings[i] = rating_of(static_cast<std::int64_t>(i));
    store_ratings(ratings);
    sortplayers(1, player_capacity);
    std::vector<std::size_t> expected(count);
    std::iota(expected.begin(), expected.end(), std::size_t{0});
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::size_t a, std::size_t b) { return ratings[a] > ratings[b]; });
    const auto ranked = names(player_capacity);
    for (std::size_t place = 0; place < count; ++place) {
      ASSERT_EQ(ranked[place], "p" + std::to_string(expected[place] + 1)) << place;
      ASSERT_EQ(loadplayer(static_cast<std::int32_t>(place + 1)).games,
                static_cast<std::int32_t>(expected[place]));
    }
  }
}

// Ratings as stored, and the order the ranking gives them in: each byte of
// a rating's 32 bits decides somewhere, the sign's above all.
struct ranking_case {
  std::vector<std::int32_t> ratings;
  std::vector<std::string> ranked;
};

TEST(SortPlayers, OrdersAcrossEveryByteOfTheRating) {
  // clang-format off
  const std::vector<ranking_case> cases = {
  //  stored ratings                          ranked
      {{-5, 3, -300, 0, -1, 1},               {"p2", "p6", "p4", "p5", "p1", "p3"}},
      {{1500, -1500, 2000, -2000},            {"p3", "p1", "p2", "p4"}},
      {{-70000, 70000, -65536, 65536},        {"p2", "p4", "p3", "p1"}},
      {{-2147483647 - 1, 2147483647, -1, 0},  {"p2", "p4", "p3", "p1"}},
      {{16777216, -16777216, 16777215, -16777217}, {"p1", "p3", "p2", "p4"}},
      {{256, -256, 255, 1, -255},             {"p1", "p3", "p4", "p5", "p2"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    store_ratings(c.ratings);
    sortplayers(1, static_cast<std::int32_t>(c.ratings.size()));
    EXPECT_EQ(names(static_cast<std::int32_t>(c.ratings.size())), c.ranked);
    EXPECT_EQ(c.ranked, insertion_sorted(c.ratings));
  }
}

TEST(PlayerTable, EntriesNeverMoveAndNumbersOutsideTheTableAreRefused) {
  store_ratings({1500});
  const char* const first = loadplayer(1).name.data();
  for (const std::int32_t outside : {0, -1, player_capacity + 1}) {
    EXPECT_THROW(loadplayer(outside), std::out_of_range);
    EXPECT_THROW(storeplayer(outside, {}), std::out_of_range);
  }
  EXPECT_THROW(sortplayers(1, player_capacity + 1), std::out_of_range);
  EXPECT_THROW(sortplayers(0, 2), std::out_of_range);
  storeplayer(player_capacity, {'-', "last", 7, -1.0, 1});
  EXPECT_EQ(loadplayer(1).name.data(), first);
  EXPECT_EQ(loadplayer(player_capacity).name, "last");
  EXPECT_EQ(loadplayer(1).rating, 1500);
}

// Names up to the entry's own room and past it, stored over one another and
// moved by the sort: each keeps its bytes, and its fields stay with it.
TEST(PlayerTable, NamesOfEveryLengthKeepTheirBytesThroughStoresAndTheSort) {
  const std::string inside(inline_name_bytes, 'i');
  const std::string outside(inline_name_bytes + 1, 'o');
  const std::string with_nul("a\0b", 3);
  const std::string long_one(100000, 'L');
  // clang-format off
  const std::vector<playertype> players = {
  //  sign  name       rating  change  games
      {'+', "",        1000,   0.0,    0},
      {'-', inside,    1500,  -2.5,    3},
      {'+', outside,   2000,   4.0,    1},
      {'-', with_nul,  1200,  -0.5,    2},
      {'+', long_one,  1800,  31.0,    9},
  };
  // clang-format on
  storeplayer(3, {'+', long_one + "x", 1, 1.0, 1});  // a long name stored over
  for (std::size_t i = 0; i < players.size(); ++i) {
    storeplayer(static_cast<std::int32_t>(i + 1), players[i]);
  }
  sortplayers(1, 5);
  for (const auto& [place, from] :
       std::vector<std::pair<int, std::size_t>>{{1, 2}, {2, 4}, {3, 1}, {4, 3}, {5, 0}}) {
    const stored_player read = loadplayer(place);
    const playertype& stored = players[from];
    EXPECT_EQ(read.name, stored.name) << place;
    EXPECT_EQ(read.sign, stored.sign) << place;
    EXPECT_EQ(read.rating, stored.rating) << place;
    EXPECT_EQ(read.change, stored.change) << place;
    EXPECT_EQ(read.games, stored.games) << place;
  }
}

TEST(SortPlayers, EmptyAndSingleRangesMoveNothing) {
  store_ratings({1000, 2000});
  sortplayers(1, 0);
  sortplayers(1, 1);
  sortplayers(2, 2);
  EXPECT_EQ(names(2), (std::vector<std::string>{"p1", "p2"}));
}

TEST(SortPlayers, SortsOnlyTheGivenRange) {
  store_ratings({1000, 2000, 3000, 4000});
  sortplayers(2, 3);
  EXPECT_EQ(names(4), (std::vector<std::string>{"p1", "p3", "p2", "p4"}));
}

// The table's region as the platform gives it: aligned whole pieces, zero
// to their last byte, which the table's layout counts on, with large pages
// asked for or not.
TEST(ProgramMemory, WholeAlignedPiecesZeroFilledToTheirLastByte) {
  for (const bool large : {false, true}) {
    for (const std::size_t asked : {std::size_t{1}, memory_piece_bytes + 1}) {
      auto* const region = static_cast<unsigned char*>(system_fileops().program_memory(asked));
      const std::size_t size =
          (asked + memory_piece_bytes - 1) / memory_piece_bytes * memory_piece_bytes;
      if (large) prefer_large_pages(region, size);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % memory_piece_bytes, 0u);
      EXPECT_EQ(std::count(region, region + size, 0), static_cast<std::ptrdiff_t>(size));
      region[size - 1] = 1;
      EXPECT_EQ(region[size - 1], 1);
    }
  }
}

}  // namespace
}  // namespace kvalmark
