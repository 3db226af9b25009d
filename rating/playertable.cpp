#include "playertable.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kvalmark {
namespace {

// Entry 0 is unused so that entries are numbered from 1. The table lives
// until the program ends and is never destroyed: tearing down 100001 entries
// at exit would only cost time. Room for all of them is taken at once, so
// entries never move, but an entry is made only when a run stores it or the
// ranking reaches it: made up front, the 6 MB of entries cost a club of 50
// players more than its run.
std::vector<playertype>& player_table() {
  static auto* table = [] {
    auto* entries = new std::vector<playertype>;
    entries->reserve(player_capacity + 1);
    return entries;
  }();
  return *table;
}

void check_number(std::int32_t number) {
  if (number < 1 || number > player_capacity) {
    throw std::out_of_range("player table entry " + std::to_string(number));
  }
}

// Makes every entry up to `number`, within the room taken at the start.
playertype& made_entry(std::int32_t number) {
  check_number(number);
  auto& table = player_table();
  const auto index = static_cast<std::size_t>(number);
  if (index >= table.size()) table.resize(index + 1);
  return table[index];
}

}  // namespace

// A run stores its players in turn, each the entry after the last one made:
// that one is made from the player at once, not made empty and then filled
// (measured: a run a fiftieth faster).
void storeplayer(std::int32_t number, playertype&& entry) {
  auto& table = player_table();
  if (static_cast<std::size_t>(number) == table.size() && number >= 1 &&
      number <= player_capacity) {
    table.push_back(std::move(entry));
  } else {
    made_entry(number) = std::move(entry);
  }
}

const playertype& storedplayer(std::int32_t number) {
  check_number(number);
  static const playertype never_filled;
  const auto& table = player_table();
  const auto index = static_cast<std::size_t>(number);
  return index < table.size() ? table[index] : never_filled;
}

// Finds the order by the ratings alone, then moves the entries along the
// permutation's cycles: each entry moves once, its name never copied.
void sortplayers(std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  check_number(first);
  made_entry(last);
  auto& table = player_table();
  const auto count = static_cast<std::size_t>(last - first) + 1;
  std::vector<std::int32_t> ratings(count);
  for (std::size_t i = 0; i < count; ++i) ratings[i] = table[first + i].rating;
  // source[k]: the entry that ends up at place k; a place done points to
  // itself. Places fit 32 bits (the capacity), which halves the memory the
  // sort first touches.
  std::vector<std::uint32_t> source(count);
  std::iota(source.begin(), source.end(), std::uint32_t{0});
  std::stable_sort(source.begin(), source.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return ratings[a] > ratings[b]; });

  for (std::uint32_t start = 0; start < count; ++start) {
    if (source[start] == start) continue;
    playertype held = std::move(table[first + start]);
    std::uint32_t place = start;
    while (source[place] != start) {
      const std::uint32_t from = source[place];
      table[first + place] = std::move(table[first + from]);
      source[place] = place;
      place = from;
    }
    table[first + place] = std::move(held);
    source[place] = place;
  }
}

}  // namespace kvalmark
