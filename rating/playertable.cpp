#include "playertable.hpp"

#include <array>
#include <utility>
#include <vector>

namespace kvalmark {
namespace {

// Entry 0 is unused so that entries are numbered from 1. The table lives
// until the program ends and is never destroyed: tearing down 100001 entries
// at exit would only cost time. Room for all of them is taken at once, so
// entries never move, but an entry is made only when a run reaches it: made
// up front, the 6 MB of entries cost a club of 50 players more than its run.
std::vector<playertype>& player_table() {
  static auto* table = [] {
    auto* entries = new std::vector<playertype>;
    entries->reserve(player_capacity + 1);
    return entries;
  }();
  return *table;
}

playertype& entry_at(std::int32_t number) {
  auto& table = player_table();
  const auto index = static_cast<std::size_t>(number);
  if (index >= table.size()) table.resize(index + 1);
  return table[index];
}

// Sorts keys stably by their upper 32 bits, a byte at a time from the
// lowest (a radix sort), skipping bytes that all keys share.
void sort_by_upper_half(std::vector<std::uint64_t>& keys) {
  constexpr int digits = 4;
  std::array<std::array<std::size_t, 256>, digits> counts{};
  for (const std::uint64_t key : keys) {
    for (int d = 0; d < digits; ++d) ++counts[d][key >> (32 + 8 * d) & 0xFF];
  }
  std::vector<std::uint64_t> spare(keys.size());
  for (int d = 0; d < digits; ++d) {
    auto& places = counts[d];
    const int shift = 32 + 8 * d;
    if (places[keys.front() >> shift & 0xFF] == keys.size()) continue;
    std::size_t next = 0;
    for (auto& place : places) next += std::exchange(place, next);
    for (const std::uint64_t key : keys) spare[places[key >> shift & 0xFF]++] = key;
    keys.swap(spare);
  }
}

}  // namespace

void storeplayer(std::int32_t number, playertype&& entry) { entry_at(number) = std::move(entry); }

const playertype& storedplayer(std::int32_t number) { return entry_at(number); }

// Sorts keys that put higher ratings first and, among equal ratings, the
// earlier entry first, then moves the entries along the permutation's cycles.
void sortplayers(std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  entry_at(last);  // makes every entry up to last
  auto& table = player_table();
  const auto count = static_cast<std::size_t>(last - first) + 1;
  std::vector<std::uint64_t> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto biased = static_cast<std::uint32_t>(table[first + i].rating) ^ 0x80000000u;
    keys[i] = static_cast<std::uint64_t>(~biased) << 32 | i;
  }
  sort_by_upper_half(keys);

  // source[k]: the entry that ends up at place k; a place done points to itself.
  std::vector<std::uint64_t>& source = keys;
  for (auto& k : source) k &= 0xFFFFFFFFu;
  for (std::size_t start = 0; start < count; ++start) {
    if (source[start] == start) continue;
    playertype held = std::move(table[first + start]);
    std::size_t place = start;
    while (source[place] != start) {
      const std::size_t from = source[place];
      table[first + place] = std::move(table[first + from]);
      source[place] = place;
      place = from;
    }
    table[first + place] = std::move(held);
    source[place] = place;
  }
}

}  // namespace kvalmark
