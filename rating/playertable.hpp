#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace kvalmark {

class fileops;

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

// An entry as the table keeps it: its fields, and its name inside it when
// short, as most are, or else in a room the table owns for it: half the
// memory of a table of std::string entries, which a run first touches. It
// is copied as plain bytes, so that a sort moves it without a call; the
// table alone makes and releases a long name's room.
class player_entry {
 public:
  std::int32_t rating() const { return rating_; }
  double change() const { return change_; }
  std::int32_t games() const { return games_; }
  char sign() const { return sign_; }
  std::string_view name() const {
    if (size_ != long_name) return {text_, size_};
    const long_text kept = held();
    return {kept.bytes, kept.size};
  }
  // An inline name, and the entry's bytes after it, as name_block_bytes
  // copied whole, without a call; false for a long name, left to the usual way.
  static constexpr std::size_t name_block_bytes = 16;
  bool copy_name_block(char* to) const;

 private:
  friend class player_table;

  static constexpr std::uint8_t long_name = 0xFF;
  struct long_text {
    char* bytes;
    std::uint32_t size;
  };
  // A long name's place and size, side by side in the inline name's bytes.
  static constexpr std::size_t size_at = sizeof(char*);
  static_assert(size_at + sizeof(std::uint32_t) <= inline_name_bytes);

  long_text held() const {
    long_text kept{};
    std::memcpy(&kept.bytes, text_, sizeof kept.bytes);
    std::memcpy(&kept.size, text_ + size_at, sizeof kept.size);
    return kept;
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
static_assert(sizeof(player_entry) == player_entry_bytes);

inline bool player_entry::copy_name_block(char* to) const {
  static_assert(offsetof(player_entry, text_) + name_block_bytes <= sizeof(player_entry));
  if (size_ == long_name) return false;
  std::memcpy(to, reinterpret_cast<const unsigned char*>(this) + offsetof(player_entry, text_),
              name_block_bytes);
  return true;
}

// The memory the table and the ranking's arrays take together, at the
// table's first use, in whole 2 MiB pieces: counted in a run's bound with
// the names it reads.
inline constexpr std::size_t player_table_bytes = std::size_t{10} << 20;

// Takes that memory from `ops`, unless it is taken already; the calls below
// take it from the system's layer at their first use. Throws std::bad_alloc
// when there is none.
void take_player_table_memory(fileops& ops);

// Entry numbers run from 1 to player_capacity; any other throws
// std::out_of_range, so that no entry ever moves. An entry never filled
// reads as an empty one. storeplayer copies the name into entry `number`;
// loadplayer reads that entry back.
void storeplayer(std::int32_t number, const playertype& entry);
stored_player loadplayer(std::int32_t number);
// Entries first to last in table order, viewed where they lie; valid until
// the next store or sort.
std::span<const player_entry> loadplayers(std::int32_t first, std::int32_t last);

// Orders entries first to last by descending rating, equal ratings keeping
// their order: the order of a straight insertion sort, in O(n log n)
// (std::stable_sort), or O(n) where the ratings span little more than there
// are entries. Nothing moves when last is not above first.
void sortplayers(std::int32_t first, std::int32_t last);

}  // namespace kvalmark
