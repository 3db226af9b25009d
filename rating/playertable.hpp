#pragma once

#include <cstdint>
#include <string>

namespace kvalmark {

// One finished player.
struct playertype {
  char sign = '+';          // '+' when change >= 0, else '-'
  std::string name;         // bytes as read
  std::int32_t rating = 0;  // the new rating
  double change = 0;        // the summed change, unrounded
  std::int32_t games = 0;
};

// The player table holds entries 1 to player_capacity for the program's
// lifetime; a run fills them in input order and never clears them.
inline constexpr std::int32_t player_capacity = 100000;

// Entry numbers run from 1 to player_capacity; any other throws
// std::out_of_range, so that no entry ever moves. An entry never filled
// reads as an empty one.
void storeplayer(std::int32_t number, playertype&& entry);
const playertype& storedplayer(std::int32_t number);

// Orders entries first to last by descending rating, equal ratings keeping
// their order: the order of a straight insertion sort, in O(n log n)
// (std::stable_sort). Nothing moves when last is not above first.
void sortplayers(std::int32_t first, std::int32_t last);

}  // namespace kvalmark
