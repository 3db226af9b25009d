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

// A player's line as the writer takes it. Written whole into a line of its
// own, it reaches the writer in one piece instead of a dozen; a long name's
// line goes straight to the writer.
template <class Line>
void compose_player(Line& line, const stored_player& player) {
  const auto length = static_cast<std::int64_t>(player.name.size());
  line.write_text({}, length);
  line.write_text(player.name, 24);
  line.write_integer(player.rating, 33 - length);
  line.write_text(" (");
  line.write_char(player.sign);
  line.write_integer(std::llabs(std::llrint(player.change)));  // as the run rounded it
  line.write_text(" : ");
  line.write_integer(player.games);
  line.write_char(')');
  line.end_line();
}

// The writer's calls over a fixed array, for the lines of short names. Blanks
// and digits go in pieces of a fixed size, which need no call, with room
// behind the line for what lies past the piece's end.
class short_line {
 public:
  static constexpr std::size_t longest_name = 64;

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
  std::string_view text() const { return {bytes_, static_cast<std::size_t>(end_ - bytes_)}; }

 private:
  static constexpr std::size_t digits_room = 24;
  static constexpr std::size_t blanks_room = longest_name;

  static std::int64_t characters_of(std::int64_t value) {
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
    std::int64_t count = value < 0 ? 2 : 1;
    for (; magnitude >= 10; magnitude /= 10) ++count;
    return count;
  }

  void put_blanks(std::int64_t count) {
    if (count <= 0) return;
    std::memset(end_, ' ', blanks_room);  // count is at most the name's length or 33
    end_ += count;
  }

  // The blanks and the name, then at most 33 for the rating, 3 for " (" and
  // the sign, 20 for the change, 3, 11 for the games, 3 for ")" and CR LF;
  // then room for a last piece of blanks or digits.
  char bytes_[2 * longest_name + 80 + blanks_room];
  char* end_ = bytes_;
};

}  // namespace

void writeplayer(text_writer& file, std::int32_t number) {
  const stored_player player = loadplayer(number);
  if (player.name.size() <= short_line::longest_name) {
    short_line line;
    compose_player(line, player);
    file.write_text(line.text());
  } else {
    compose_player(file, player);
  }
  file.check();
}

}  // namespace kvalmark
