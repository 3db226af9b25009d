#include "playertable.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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
  for (std::int32_t i = 1; i <= count; ++i) result.push_back(storedplayer(i).name);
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
  EXPECT_EQ(storedplayer(1).games, 2);  // entries move whole
}

TEST(SortPlayers, AgreesWithInsertionSortOnManyTies) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> rating(1990, 2010);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::int32_t> ratings(1500);
    for (auto& r : ratings) r = rating(random);
    ratings.push_back(-2147483647 - 1);
    ratings.push_back(2147483647);
    store_ratings(ratings);
    sortplayers(1, static_cast<std::int32_t>(ratings.size()));
    EXPECT_EQ(names(static_cast<std::int32_t>(ratings.size())), insertion_sorted(ratings));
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

}  // namespace
}  // namespace kvalmark
