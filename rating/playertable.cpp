#include "playertable.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kvalmark {
namespace {

// An entry as the table keeps it: its fields, and its name inside it when
// short, as most are, or else in a room of its own that it owns: half the
// memory of a table of std::string entries, which a run first touches.
class entry {
 public:
  entry() = default;
  explicit entry(const playertype& player)
      : change_(player.change), rating_(player.rating), games_(player.games), sign_(player.sign) {
    keep_name(player.name);
  }
  entry(entry&& other) noexcept { take(other); }
  entry& operator=(entry&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~entry() { release(); }

  stored_player read() const { return {sign_, name(), rating_, change_, games_}; }
  std::int32_t rating() const { return rating_; }

 private:
  static constexpr std::uint8_t long_name = 0xFF;
  struct long_text {
    char* bytes;
    std::uint32_t size;
  };
  // A long name's place and size, side by side in the inline name's bytes.
  static constexpr std::size_t size_at = sizeof(char*);
  static_assert(size_at + sizeof(std::uint32_t) <= inline_name_bytes);

  void keep_name(const std::string& name) {
    if (name.size() <= inline_name_bytes) {
      std::memcpy(text_, name.data(), name.size());
      size_ = static_cast<std::uint8_t>(name.size());
      return;
    }
    if (name.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("player name");
    }
    const long_text kept{new char[name.size()], static_cast<std::uint32_t>(name.size())};
    std::memcpy(kept.bytes, name.data(), name.size());
    std::memcpy(text_, &kept.bytes, sizeof kept.bytes);
    std::memcpy(text_ + size_at, &kept.size, sizeof kept.size);
    size_ = long_name;
  }
  long_text held() const {
    long_text kept{};
    std::memcpy(&kept.bytes, text_, sizeof kept.bytes);
    std::memcpy(&kept.size, text_ + size_at, sizeof kept.size);
    return kept;
  }
  std::string_view name() const {
    if (size_ != long_name) return {text_, size_};
    const long_text kept = held();
    return {kept.bytes, kept.size};
  }
  void take(entry& other) {
    change_ = other.change_;
    rating_ = other.rating_;
    games_ = other.games_;
    sign_ = other.sign_;
    size_ = other.size_;
    std::memcpy(text_, other.text_, sizeof text_);
    other.size_ = 0;
  }
  void release() {
    if (size_ == long_name) delete[] held().bytes;
    size_ = 0;
  }

  double change_ = 0;
  std::int32_t rating_ = 0;
  std::int32_t games_ = 0;
  // First and aligned, so that a long name's place is where a leak checker
  // looks for it.
  alignas(char*) char text_[inline_name_bytes]{};
  char sign_ = '+';
  std::uint8_t size_ = 0;  // of an inline name, or long_name
};
static_assert(sizeof(entry) == player_entry_bytes);

// Entry 0 is unused so that entries are numbered from 1. The table lives
// until the program ends and is never destroyed: tearing it down at exit
// would only cost time. Room for all of them is taken at once, so entries
// never move, but an entry is made only when a run stores it or the ranking
// reaches it: made up front, the 3 MB of entries would cost a small club
// more than its run.
std::vector<entry>& player_table() {
  static auto* table = [] {
    auto* entries = new std::vector<entry>;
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
entry& made_entry(std::int32_t number) {
  check_number(number);
  auto& table = player_table();
  const auto index = static_cast<std::size_t>(number);
  if (index >= table.size()) table.resize(index + 1);
  return table[index];
}

// source[k]: the entry that ends up at place k of the range. Places fit 32
// bits (the capacity), which halves the memory the sort first touches.
using order = std::vector<std::uint32_t>;

// Ratings that span at most this many points per entry are ranked by
// counting, wider ones by merging.
constexpr std::int64_t counted_span_per_entry = 2;

// Where the ratings span little more than there are entries, as in any
// file of many players, each place follows from how many entries rate
// higher and how many equal ones came before, with no comparisons.
order order_by_counting(const entry* range, std::size_t count, std::int32_t highest,
                        std::int64_t span) {
  std::vector<std::uint32_t> next_place(static_cast<std::size_t>(span) + 1);
  const auto rank = [&](const entry& e) { return static_cast<std::size_t>(highest - e.rating()); };
  for (std::size_t i = 0; i < count; ++i) ++next_place[rank(range[i])];
  std::exclusive_scan(next_place.begin(), next_place.end(), next_place.begin(), std::uint32_t{0});
  order source(count);
  for (std::size_t i = 0; i < count; ++i) {
    source[next_place[rank(range[i])]++] = static_cast<std::uint32_t>(i);
  }
  return source;
}

order order_by_merging(const entry* range, std::size_t count) {
  std::vector<std::int32_t> ratings(count);
  for (std::size_t i = 0; i < count; ++i) ratings[i] = range[i].rating();
  order source(count);
  std::iota(source.begin(), source.end(), std::uint32_t{0});
  std::stable_sort(source.begin(), source.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return ratings[a] > ratings[b]; });
  return source;
}

order ranked_order(const entry* range, std::size_t count) {
  const auto [lowest, highest] = std::minmax_element(
      range, range + count, [](const entry& a, const entry& b) { return a.rating() < b.rating(); });
  const std::int64_t span = std::int64_t{highest->rating()} - lowest->rating();
  if (span <= counted_span_per_entry * static_cast<std::int64_t>(count)) {
    return order_by_counting(range, count, highest->rating(), span);
  }
  return order_by_merging(range, count);
}

}  // namespace

// A run stores its players in turn, each the entry after the last one made:
// that one is made from the player at once, not made empty and then filled.
void storeplayer(std::int32_t number, const playertype& player) {
  auto& table = player_table();
  if (static_cast<std::size_t>(number) == table.size() && number >= 1 &&
      number <= player_capacity) {
    table.emplace_back(player);
  } else {
    made_entry(number) = entry(player);
  }
}

stored_player loadplayer(std::int32_t number) {
  check_number(number);
  const auto& table = player_table();
  const auto index = static_cast<std::size_t>(number);
  return index < table.size() ? table[index].read() : stored_player{};
}

// Finds the order by the ratings alone, then moves the entries along the
// permutation's cycles: each entry moves once, its name never copied.
void sortplayers(std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  check_number(first);
  made_entry(last);
  entry* const range = &player_table()[static_cast<std::size_t>(first)];
  const auto count = static_cast<std::size_t>(last - first) + 1;
  order source = ranked_order(range, count);

  // A place done points to itself.
  for (std::uint32_t start = 0; start < count; ++start) {
    if (source[start] == start) continue;
    entry held = std::move(range[start]);
    std::uint32_t place = start;
    while (source[place] != start) {
      const std::uint32_t from = source[place];
      range[place] = std::move(range[from]);
      source[place] = place;
      place = from;
    }
    range[place] = std::move(held);
    source[place] = place;
  }
}

}  // namespace kvalmark
