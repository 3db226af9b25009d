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

void sortplayers(std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  auto& table = player_table();
  std::stable_sort(table.begin() + first, table.begin() + last + 1,
                   [](const playertype& a, const playertype& b) { return a.rating > b.rating; });
}

}  // namespace kvalmark
