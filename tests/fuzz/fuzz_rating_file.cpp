// libFuzzer target: arbitrary bytes as RATING.TXT, the result kept in memory.
// Checks what holds for every input: the run ends, an error is one of those a
// rating file can cause and leaves the result empty, and a result has the
// header and one well-formed line per stored player, highest rating first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "calculation.hpp"
#include "ioerror.hpp"
#include "playertable.hpp"
#include "rounding.hpp"

namespace {

// RATING.TXT served from the fuzzer's bytes, RESULTAT.TXT into a string.
class memory_fileops final : public kvalmark::fileops {
 public:
  memory_fileops(std::string_view input) : input_(input) {}
  std::string result;

  std::string resolve_name(const std::string& wanted) override { return wanted; }
  kvalmark::file_error open_read(const std::string&, kvalmark::file_handle& file) override {
    file = input_file;
    return {};
  }
  kvalmark::file_error create(const std::string&, const kvalmark::file_to_spare&,
                              kvalmark::file_handle& file) override {
    file = result_file;
    result.clear();
    return {};
  }
  kvalmark::file_error identify(kvalmark::file_handle file,
                                kvalmark::file_identity& identity) override {
    identity = {0, static_cast<std::uint64_t>(file)};
    return {};
  }
  kvalmark::file_error read(kvalmark::file_handle, char* buffer, std::size_t size,
                            std::size_t& got) override {
    // Small, uneven pieces, so tokens and line ends fall across refills.
    got = std::min({size, input_.size() - offset_, std::size_t{1} + offset_ % 97});
    std::memcpy(buffer, input_.data() + offset_, got);
    offset_ += got;
    return {};
  }
  kvalmark::file_error write(kvalmark::file_handle, const char* data, std::size_t size,
                             std::size_t& taken) override {
    result.append(data, size);
    taken = size;
    return {};
  }
  kvalmark::file_error truncate(kvalmark::file_handle, std::int64_t length) override {
    result.resize(static_cast<std::size_t>(length));
    return {};
  }
  kvalmark::file_error close(kvalmark::file_handle) override { return {}; }

 private:
  static constexpr kvalmark::file_handle input_file = 3;
  static constexpr kvalmark::file_handle result_file = 4;
  std::string_view input_;
  std::size_t offset_ = 0;
};

void require(bool condition) {
  if (!condition) std::abort();
}

const std::string header = "\r\n\r\n" + std::string(42, ' ') + "Rating\r\n\r\n";

void check_line(std::string_view line, const kvalmark::playertype& player) {
  const std::string name = player.name;
  const auto length = static_cast<std::int64_t>(name.size());
  const std::string rating = std::to_string(player.rating);
  const std::string tail = std::string(" (") + player.sign +
                           std::to_string(std::llabs(kvalmark::round_half_even(player.change))) +
                           " : " + std::to_string(player.games) + ")";
  const std::int64_t lead = length + std::max<std::int64_t>(0, 24 - length);
  const std::int64_t gap =
      std::max<std::int64_t>(0, 33 - length - static_cast<std::int64_t>(rating.size()));
  require(line.size() ==
          static_cast<std::size_t>(lead + length + gap) + rating.size() + tail.size());
  require(line.substr(0, lead).find_first_not_of(' ') == std::string_view::npos);
  require(line.substr(lead, length) == name);
  require(line.substr(lead + length, gap).find_first_not_of(' ') == std::string_view::npos);
  require(line.substr(lead + length + gap, rating.size()) == rating);
  require(line.substr(line.size() - tail.size()) == tail);
  require(player.sign == (player.change >= 0 ? '+' : '-'));
  require(player.games >= 0);
  require(std::fabs(player.change) <= 31.0 * player.games);
  require(std::fmod(player.change * 2, 1.0) == 0.0);
  require(name.find('\r') == std::string::npos);
}

// Warnings come in the order of the file, each on a line the run reached.
class warning_order final : public kvalmark::run_listener {
 public:
  void warning(const kvalmark::run_warning& warning) override {
    require(warning.line >= std::max<std::int64_t>(1, last));
    if (warning.what == kvalmark::run_warning::kind::game_without_rating) {
      require(warning.source_line > warning.line);
      last = warning.source_line;
    } else {
      require(warning.source_line == 0);
      last = warning.line;
    }
  }
  std::int64_t last = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  memory_fileops ops(input);
  kvalmark::run_summary summary;
  warning_order warnings;
  // The first line read always reaches the first CR, so the reader's answer
  // is the data's, up to its first Ctrl-Z.
  const std::string_view content = input.substr(0, input.find('\x1A'));
  const bool lf_only =
      content.find('\n') != std::string_view::npos && content.find('\r') == std::string_view::npos;
  try {
    kvalmark::calculate(summary, &warnings, ops);
    require(!summary.lf_line_ends_only);  // such a file never succeeds
    require(!lf_only);
    const std::string& out = ops.result;
    require(out.compare(0, header.size(), header) == 0);
    std::size_t at = header.size();
    for (std::int32_t i = 1; i <= summary.players; ++i) {
      const std::size_t end = out.find("\r\n", at);
      require(end != std::string::npos);
      check_line(std::string_view(out).substr(at, end - at), kvalmark::storedplayer(i));
      if (i > 1) require(kvalmark::storedplayer(i - 1).rating >= kvalmark::storedplayer(i).rating);
      at = end + 2;
    }
    require(at == out.size());
    require(summary.players >= 1 && summary.players <= kvalmark::player_capacity);
  } catch (const kvalmark::ioerror& error) {
    require(error.code() == kvalmark::iocode::read_beyond_end ||
            error.code() == kvalmark::iocode::invalid_numeric_input);
    require(error.line() >= 1);
    require(error.line() >= warnings.last);
    require(ops.result.empty());  // every such failure comes before the player lines
    require(summary.lf_line_ends_only == lf_only);
  }
  return 0;
}
