#include "resultfile.hpp"

#include <cstdlib>
#include <string_view>

#include "playertable.hpp"
#include "rounding.hpp"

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

void writeplayer(text_writer& file, std::int32_t number) {
  const playertype& player = storedplayer(number);
  const auto length = static_cast<std::int64_t>(player.name.size());
  file.write_text({}, length);
  file.write_text(player.name, 24);
  file.write_integer(player.rating, 33 - length);
  file.write_text(" (");
  file.write_char(player.sign);
  file.write_integer(std::llabs(round_half_even(player.change)));
  file.write_text(" : ");
  file.write_integer(player.games);
  file.write_char(')');
  file.end_line();
  file.check();
}

}  // namespace kvalmark
