#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvalmark {

// One finished player.
struct playertype {
  char sign = '+';          // '+' when change >= 0, else '-'
  std::string name;         // bytes as read
  std::int32_t rating = 0;  // the new rating
  double change = 0;        // the summed change, unrounded
  std::int32_t games = 0;
};

// An entry read back: its fields, the name viewing the table's copy, which
// stays valid until the entry is stored again or a sort moves it.
struct stored_player {
  char sign = '+';
  std::string_view name;
  std::int32_t rating = 0;
  double change = 0;
  std::int32_t games = 0;
};

// The player table holds entries 1 to player_capacity for the program's
// lifetime; a run fills them in input order and never clears them.
inline constexpr std::int32_t player_capacity = 100000;

// Each entry takes player_entry_bytes, a name of up to inline_name_bytes
// inside it, a longer one besides in a room of its own.
inline constexpr std::size_t player_entry_bytes = 32;
inline constexpr std::size_t inline_name_bytes = 14;
inline constexpr std::size_t player_table_bytes = player_entry_bytes * (player_capacity + 1);

// Entry numbers run from 1 to player_capacity; any other throws
// std::out_of_range, so that no entry ever moves. An entry never filled
// reads as an empty one. storeplayer copies the name into entry `number`;
// loadplayer reads that entry back.
void storeplayer(std::int32_t number, const playertype& entry);
stored_player loadplayer(std::int32_t number);

// Orders entries first to last by descending rating, equal ratings keeping
// their order: the order of a straight insertion sort, in O(n log n)
// (std::stable_sort), or O(n) where the ratings span little more than there
// are entries. Nothing moves when last is not above first.
void sortplayers(std::int32_t first, std::int32_t last);

}  // namespace kvalmark
