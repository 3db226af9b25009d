#include "resultfile.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "playertable.hpp"

namespace kvalmark {

void writeheader(text_writer& file) {
  file.end_line();
  file.check();
  file.end_line();
  file.check();
  file.write_text("Rating", 48);
  file.check();
  file.end_line();
  file.check();
  file.end_line();
  file.check();
}

namespace {

// A player's line through the writer's calls.
void compose_player(text_writer& line, const player_entry& player) {
  const auto length = static_cast<std::int64_t>(player.name().size());
  line.write_text({}, length);
  line.write_text(player.name(), 24);
  line.write_integer(player.rating(), 33 - length);
  line.write_text(" (");
  line.write_char(player.sign());
  line.write_integer(std::llabs(std::llrint(player.change())));  // as the run rounded it
  line.write_text(" : ");
  line.write_integer(player.games());
  line.write_char(')');
  line.end_line();
}

// A short name's line straight into the room the writer gives. Blanks go
// in pieces of a fixed size, which need no call, with room behind the line
// for what lies past the piece's end; digits go from their field's end
// backwards, two at a time: no line composed elsewhere and copied, no call
// per piece.
namespace in_place {

constexpr std::size_t longest_name = 64;
constexpr std::size_t blanks_piece = 64;  // at least the longest name and 33
// The blanks and the name, at most 128; then 33 for the rating, 3 for " ("
// and the sign, 20 for the change, 3, 10 for the games, 3 for ")" and CR LF;
// the blanks' piece may reach 31 beyond the rating's field.
constexpr std::size_t room = 2 * longest_name + 33 + 31 + 3 + 20 + 3 + 10 + 3;

constexpr auto digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr auto powers_of_ten = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// The usual numbers of a line, below 10000, by comparisons that do not wait
// for each other; longer ones from the bits the value takes, 1233 / 4096 a
// close lower bound of log10(2).
std::size_t digits_of(std::uint64_t value) {
  if (value < 10000) {
    return std::size_t{1} + (value >= 10 ? 1 : 0) + (value >= 100 ? 1 : 0) +
           (value >= 1000 ? 1 : 0);
  }
  const auto guess = static_cast<std::size_t>(std::bit_width(value)) * 1233 >> 12;
  return guess + (value >= powers_of_ten[guess] ? 1 : 0);
}

// The digits of `value` ending just before `end`.
void put_digits_before(char* end, std::uint64_t value) {
  for (; value >= 100; value /= 100) {
    end -= 2;
    std::memcpy(end, &digit_pairs[2 * (value % 100)], 2);
  }
  if (value >= 10) {
    std::memcpy(end - 2, &digit_pairs[2 * value], 2);
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

char* put_digits(char* at, std::uint64_t value) {
  char* const end = at + digits_of(value);
  put_digits_before(end, value);
  return end;
}

char* put_blanks(char* at, std::size_t count) {
  std::memset(at, ' ', blanks_piece);  // what lies past count is written later
  return at + count;
}

// The integer right-aligned in a field of `width`, or wider where it needs it.
char* put_field(char* at, std::int32_t value, std::size_t width) {
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const std::size_t characters = digits_of(magnitude) + (value < 0 ? 1 : 0);
  char* const end = put_blanks(at, width > characters ? width - characters : 0) + characters;
  put_digits_before(end, magnitude);
  if (value < 0) end[-static_cast<std::ptrdiff_t>(characters)] = '-';
  return end;
}

char* put_text(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());  // an empty one may have no storage
  return at + text.size();
}

// Returns the line's end.
char* put_line(char* at, const player_entry& player) {
  const std::string_view name = player.name();
  const std::size_t length = name.size();
  // Blanks as long as the name, then the name right-aligned in 24.
  at = put_blanks(at, std::max<std::size_t>(length, 24));
  // What the block holds past the name the rating's blanks cover.
  at = player.copy_name_block(at) ? at + length : put_text(at, name);
  at = put_field(at, player.rating(), length < 33 ? 33 - length : 0);
  std::memcpy(at, " (", 2);
  at[2] = player.sign();
  at = put_digits(at + 3, static_cast<std::uint64_t>(std::llabs(std::llrint(player.change()))));
  std::memcpy(at, " : ", 3);
  at = put_digits(at + 3, static_cast<std::uint64_t>(player.games()));
  std::memcpy(at, ")\r\n", 3);
  return at + 3;
}

}  // namespace in_place

// A long name's line, or one that meets the end of the gathered blocks or a
// failure among them, goes through the writer's calls; so does a negative
// count of games, which no run stores.
void write_line(text_writer& file, const player_entry& player) {
  const bool fits = player.name().size() <= in_place::longest_name && player.games() >= 0;
  char* const room = fits ? file.straight_room(in_place::room) : nullptr;
  if (room != nullptr) {
    file.put_straight(in_place::put_line(room, player));
  } else {
    compose_player(file, player);
  }
  file.check();
}

}  // namespace

void writeplayer(text_writer& file, std::int32_t number) {
  write_line(file, loadplayers(number, number).front());
}

void writeplayers(text_writer& file, std::int32_t count) {
  for (const player_entry& player : loadplayers(1, count)) write_line(file, player);
}

}  // namespace kvalmark
