#include "playertable.hpp"

#include <algorithm>
#include <vector>

namespace kvalmark {
namespace {

// Entry 0 is unused so that entries are numbered from 1.
std::vector<playertype>& player_table() {
  static std::vector<playertype> table(player_capacity + 1);
  return table;
}

}  // namespace

void storeplayer(std::int32_t number, playertype&& entry) {
  player_table()[static_cast<std::size_t>(number)] = std::move(entry);
}

const playertype& storedplayer(std::int32_t number) {
  return player_table()[static_cast<std::size_t>(number)];
}

// Sorts keys that put higher ratings first and, among equal ratings, the
// earlier entry first, then moves the entries along the permutation's cycles.
void sortplayers(std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  auto& table = player_table();
  const auto count = static_cast<std::size_t>(last - first) + 1;
  std::vector<std::uint64_t> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto biased = static_cast<std::uint32_t>(table[first + i].rating) ^ 0x80000000u;
    keys[i] = static_cast<std::uint64_t>(~biased) << 32 | i;
  }
  std::sort(keys.begin(), keys.end());

  // source[k]: the entry that ends up at place k; a place done points to itself.
  std::vector<std::uint32_t> source(count);
  for (std::size_t k = 0; k < count; ++k) source[k] = static_cast<std::uint32_t>(keys[k]);
  for (std::size_t start = 0; start < count; ++start) {
    if (source[start] == start) continue;
    playertype held = std::move(table[first + start]);
    std::size_t place = start;
    while (source[place] != start) {
      const std::size_t from = source[place];
      table[first + place] = std::move(table[first + from]);
      source[place] = static_cast<std::uint32_t>(place);
      place = from;
    }
    table[first + place] = std::move(held);
    source[place] = static_cast<std::uint32_t>(place);
  }
}

}  // namespace kvalmark
