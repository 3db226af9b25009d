#include "playertable.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "fileops.hpp"

namespace kvalmark {

static_assert(std::is_trivially_copyable_v<player_entry>);

// Ratings that span at most this many points per entry are ranked by
// counting, wider ones by merging.
constexpr std::int64_t counted_span_per_entry = 2;

// The entries and the ranking's arrays in one region of the program's
// memory, taken once. A sort gathers the entries in their new order into
// the second array, which then becomes the table: each entry is read and
// written once, the reads independent of each other, where moving them
// along the permutation's cycles in place waited for each read in turn.
// The table is never destroyed: tearing it down at exit would only cost
// time. An entry is made only when a run stores it or a sort reaches it,
// and memory is touched only where an entry or a place lies: made up front,
// the 3 MB of entries would cost a small club more than its run.
class player_table {
 public:
  // Made at the first call, its memory from `ops` or else the system's
  // layer; a call after one whose memory failed tries again.
  static player_table& the(fileops* ops = nullptr) {
    static auto* table = new player_table(ops != nullptr ? *ops : system_fileops());
    return *table;
  }

  // Makes every entry up to `index`.
  player_entry& made(std::size_t index) {
    for (; made_ <= index; ++made_) entries_[made_] = player_entry{};
    return entries_[index];
  }
  std::size_t made_count() const { return made_; }
  const player_entry& at(std::size_t index) const { return entries_[index]; }

  // The entry after the last one made, made from the player at once.
  bool append(std::size_t index, const playertype& player) {
    if (index != made_) return false;
    entries_[index] = make(player);
    ++made_;
    return true;
  }
  void replace(std::size_t index, const playertype& player) {
    player_entry& old = made(index);
    const player_entry replacement = make(player);
    release(old);
    old = replacement;
  }

  // Entries first to last into `source`'s order: source[k] the entry that
  // ends up at place k of the range.
  void reorder(std::size_t first, std::size_t last, const std::uint32_t* source) {
    const std::size_t count = last - first + 1;
    const player_entry* const from = entries_ + first;
    player_entry* const to = spare_ + first;
    for (std::size_t k = 0; k < count; ++k) to[k] = from[source[k]];
    std::copy(entries_ + 1, entries_ + first, spare_ + 1);
    std::copy(entries_ + last + 1, entries_ + made_, spare_ + last + 1);
    std::swap(entries_, spare_);
  }

  // Before a sort of `count` entries touches the ranking's arrays.
  void prepare_sort(std::size_t count) {
    if (count < large_sort || sort_advised_) return;
    prefer_large_pages(static_cast<char*>(region_) + entries_room,
                       player_table_bytes - entries_room);
    sort_advised_ = true;
  }
  std::uint32_t* order() { return order_; }
  // Counts for span + 1 ratings, all zero.
  std::uint32_t* cleared_counts(std::size_t span) {
    // Only what an earlier sort used needs clearing: the rest is as the
    // system gave it.
    std::fill(counts_, counts_ + std::min(counts_used_, span + 1), 0);
    return counts_room(span + 1);
  }
  // The counts' room for `used` values of any kind.
  std::uint32_t* counts_room(std::size_t used) {
    counts_used_ = std::max(counts_used_, used);
    return counts_;
  }

 private:
  static constexpr std::size_t entries_count = player_capacity + 1;  // entry 0 unused
  static constexpr std::size_t counts_count =
      counted_span_per_entry * static_cast<std::size_t>(player_capacity) + 1;

  // Large pages for the entries from the start, since a run fills them as
  // it reads; for the rest, which only a sort touches, when the sort is of
  // so many entries that they pay: a large page is cleared whole at its
  // first touch, about as long as 200 KB of small pages take.
  static constexpr std::size_t entries_room =
      (entries_count * sizeof(player_entry) + memory_piece_bytes - 1) / memory_piece_bytes *
      memory_piece_bytes;
  static constexpr std::size_t large_sort = memory_piece_bytes / 4 / sizeof(player_entry);

  static_assert(entries_room + entries_count * sizeof(player_entry) +
                    (player_capacity + counts_count) * sizeof(std::uint32_t) <=
                player_table_bytes);

  explicit player_table(fileops& ops) : region_(ops.program_memory(player_table_bytes)) {
    auto* const bytes = static_cast<char*>(region_);
    prefer_large_pages(bytes, entries_room);
    entries_ = reinterpret_cast<player_entry*>(bytes);
    spare_ = reinterpret_cast<player_entry*>(bytes + entries_room);
    order_ = reinterpret_cast<std::uint32_t*>(spare_ + entries_count);
    counts_ = order_ + player_capacity;
  }

  static player_entry make(const playertype& player) {
    player_entry made;
    made.change_ = player.change;
    made.rating_ = player.rating;
    made.games_ = player.games;
    made.sign_ = player.sign;
    const std::string& name = player.name;
    if (name.size() <= inline_name_bytes) {
      std::memcpy(made.text_, name.data(), name.size());
      made.size_ = static_cast<std::uint8_t>(name.size());
      return made;
    }
    if (name.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("player name");
    }
    const player_entry::long_text kept{new char[name.size()],
                                       static_cast<std::uint32_t>(name.size())};
    std::memcpy(kept.bytes, name.data(), name.size());
    std::memcpy(made.text_, &kept.bytes, sizeof kept.bytes);
    std::memcpy(made.text_ + player_entry::size_at, &kept.size, sizeof kept.size);
    made.size_ = player_entry::long_name;
    return made;
  }
  static void release(player_entry& entry) {
    if (entry.size_ == player_entry::long_name) delete[] entry.held().bytes;
    entry.size_ = 0;
  }

  void* region_;
  player_entry* entries_ = nullptr;
  player_entry* spare_ = nullptr;
  std::uint32_t* order_ = nullptr;
  std::uint32_t* counts_ = nullptr;
  std::size_t made_ = 1;
  std::size_t counts_used_ = 0;
  bool sort_advised_ = false;
};

namespace {

void check_number(std::int32_t number) {
  if (number < 1 || number > player_capacity) {
    throw std::out_of_range("player table entry " + std::to_string(number));
  }
}

// Where the ratings span little more than there are entries, as in any
// file of many players, each place follows from how many entries rate
// higher and how many equal ones came before, with no comparisons.
void order_by_counting(player_table& table, const player_entry* range, std::size_t count,
                       std::int32_t highest, std::int64_t span) {
  std::uint32_t* const next_place = table.cleared_counts(static_cast<std::size_t>(span));
  const auto rank = [&](const player_entry& e) {
    return static_cast<std::size_t>(highest - e.rating());
  };
  for (std::size_t i = 0; i < count; ++i) ++next_place[rank(range[i])];
  std::exclusive_scan(next_place, next_place + span + 1, next_place, std::uint32_t{0});
  std::uint32_t* const source = table.order();
  for (std::size_t i = 0; i < count; ++i) {
    source[next_place[rank(range[i])]++] = static_cast<std::uint32_t>(i);
  }
}

void order_by_merging(player_table& table, const player_entry* range, std::size_t count) {
  // The counts' room holds the ratings, compact for the comparisons.
  auto* const ratings = reinterpret_cast<std::int32_t*>(table.counts_room(count));
  for (std::size_t i = 0; i < count; ++i) ratings[i] = range[i].rating();
  std::uint32_t* const source = table.order();
  std::iota(source, source + count, std::uint32_t{0});
  std::stable_sort(source, source + count,
                   [&](std::uint32_t a, std::uint32_t b) { return ratings[a] > ratings[b]; });
}

void rank_order(player_table& table, const player_entry* range, std::size_t count) {
  const auto [lowest, highest] = std::minmax_element(
      range, range + count,
      [](const player_entry& a, const player_entry& b) { return a.rating() < b.rating(); });
  const std::int64_t span = std::int64_t{highest->rating()} - lowest->rating();
  if (span <= counted_span_per_entry * static_cast<std::int64_t>(count)) {
    order_by_counting(table, range, count, highest->rating(), span);
  } else {
    order_by_merging(table, range, count);
  }
}

}  // namespace

void take_player_table_memory(fileops& ops) { player_table::the(&ops); }

// A run stores its players in turn, each the entry after the last one made.
void storeplayer(std::int32_t number, const playertype& player) {
  check_number(number);
  auto& table = player_table::the();
  const auto index = static_cast<std::size_t>(number);
  if (!table.append(index, player)) table.replace(index, player);
}

stored_player loadplayer(std::int32_t number) {
  check_number(number);
  const auto& table = player_table::the();
  const auto index = static_cast<std::size_t>(number);
  if (index >= table.made_count()) return {};
  const player_entry& entry = table.at(index);
  return {entry.sign(), entry.name(), entry.rating(), entry.change(), entry.games()};
}

std::span<const player_entry> loadplayers(std::int32_t first, std::int32_t last) {
  if (last < first) return {};
  check_number(first);
  check_number(last);
  auto& table = player_table::the();
  table.made(static_cast<std::size_t>(last));
  return {&table.at(static_cast<std::size_t>(first)), static_cast<std::size_t>(last - first) + 1};
}

// Finds the order by the ratings alone, then gathers the entries into it:
// each entry moves once, its name never copied.
void sortplayers(std::int32_t first, std::int32_t last) {
  if (last <= first) return;
  check_number(first);
  auto& table = player_table::the();
  check_number(last);
  table.made(static_cast<std::size_t>(last));
  const auto from = static_cast<std::size_t>(first);
  const auto to = static_cast<std::size_t>(last);
  table.prepare_sort(to - from + 1);
  rank_order(table, &table.at(from), to - from + 1);
  table.reorder(from, to, table.order());
}

}  // namespace kvalmark
