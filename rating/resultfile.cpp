#include "resultfile.hpp"

#include <algorithm>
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

// A player's line through the writer's calls, or the same calls over the
// writer's own buffer.
template <class Line>
void compose_player(Line& line, const player_entry& player) {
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

// The writer's calls straight into the room it gives, for the lines of
// short names. Blanks and digits go in pieces of a fixed size, which need
// no call, with room behind the line for what lies past the piece's end.
// Composed in a line of its own and copied over, as before, the lines cost
// a run of 100000 players a sixth more.
class line_in_place {
 public:
  static constexpr std::size_t longest_name = 64;
  // The blanks and the name, then at most 33 for the rating, 3 for " (" and
  // the sign, 20 for the change, 3, 11 for the games, 3 for ")" and CR LF;
  // then room for a last piece of blanks or digits.
  static constexpr std::size_t room = 2 * longest_name + 80 + longest_name;

  explicit line_in_place(char* at) : end_(at) {}

  void write_text(std::string_view text, std::int64_t width = 0) {
    put_blanks(width - static_cast<std::int64_t>(text.size()));
    if (text.empty()) return;  // an empty text may come without any storage
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
  }
  // The digits go straight into the line, their count found first: composed
  // beside it and copied over, each number cost a stalled load.
  void write_integer(std::int64_t value, std::int64_t width = 0) {
    if (width > 0) put_blanks(width - characters_of(value));
    end_ = std::to_chars(end_, end_ + digits_room, value).ptr;
  }
  void write_char(char c) { *end_++ = c; }
  void end_line() { write_text("\r\n"); }
  const char* end() const { return end_; }

 private:
  static constexpr std::size_t digits_room = 24;

  static std::int64_t characters_of(std::int64_t value) {
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
    std::int64_t count = value < 0 ? 2 : 1;
    for (; magnitude >= 10; magnitude /= 10) ++count;
    return count;
  }

  void put_blanks(std::int64_t count) {
    if (count <= 0) return;
    std::memset(end_, ' ', longest_name);  // count is at most the name's length or 33
    end_ += count;
  }

  char* end_;
};

// A long name's line, or one that meets the end of the gathered blocks or a
// failure among them, goes through the writer's calls.
void write_line(text_writer& file, const player_entry& player) {
  char* const room = player.name().size() <= line_in_place::longest_name
                         ? file.straight_room(line_in_place::room)
                         : nullptr;
  if (room != nullptr) {
    line_in_place line(room);
    compose_player(line, player);
    file.put_straight(line.end());
  } else {
    compose_player(file, player);
  }
  file.check();
}

}  // namespace

void writeplayer(text_writer& file, std::int32_t number) {
  write_line(file, storedplayers(number, number).front());
}

void writeplayers(text_writer& file, std::int32_t count) {
  for (const player_entry& player : storedplayers(1, count)) write_line(file, player);
}

}  // namespace kvalmark
