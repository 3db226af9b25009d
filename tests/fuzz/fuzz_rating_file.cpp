// libFuzzer target: arbitrary bytes as RATING.TXT, the result kept in memory.
// Differential: every input runs with one-byte reads, where no fast path of
// the reader can start, with reads of 200 bytes, and with 64 KiB reads, where
// they all can, in every scan width the processor has; all must give the same result bytes, code,
// line, file, message and warnings.
// The result's write then fails at an offset taken from the input, and the
// gathering writer must leave the file and code the block-by-block writer
// leaves. Beside that, what holds for every input: an error is one a rating
// file can cause and leaves the result empty, and a result has the header and
// one well-formed line per stored player, highest rating first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "block_by_block_writer.hpp"
#include "calculation.hpp"
#include "ioerror.hpp"
#include "playertable.hpp"

namespace {

using kvalmark::file_error;
using kvalmark::file_handle;

// Where the result's disk fails: the write carrying byte `at` fails with
// code 29, or the disk has room for `at` bytes only.
struct write_fault {
  enum { failing_byte, full_disk } kind;
  std::int64_t at;
};

// RATING.TXT served from the fuzzer's bytes in pieces of at most `read_piece`,
// RESULTAT.TXT into a string. With `zeros_as_holes`, every zero byte lies in
// a hole, as far as seeking tells.
class memory_fileops final : public kvalmark::fileops {
 public:
  memory_fileops(std::string_view input, std::size_t read_piece,
                 std::optional<write_fault> fault = {}, bool zeros_as_holes = false)
      : input_(input), read_piece_(read_piece), fault_(fault), zeros_as_holes_(zeros_as_holes) {}
  std::string result;

  std::string resolve_name(const std::string& wanted) override { return wanted; }
  file_error open_read(const std::string&, file_handle& file) override {
    file = input_file;
    return {};
  }
  file_error create(const std::string&, const kvalmark::file_to_spare&,
                    file_handle& file) override {
    file = result_file;
    result.clear();
    return {};
  }
  file_error identify(file_handle file, kvalmark::file_identity& identity) override {
    identity = {0, static_cast<std::uint64_t>(file)};
    return {};
  }
  file_error read(file_handle, char* buffer, std::size_t size, std::size_t& got) override {
    got = std::min({size, input_.size() - offset_, read_piece_});
    std::memcpy(buffer, input_.data() + offset_, got);
    offset_ += got;
    return {};
  }
  file_error write(file_handle, const char* data, std::size_t size, std::size_t& taken) override {
    taken = 0;
    const auto at = static_cast<std::int64_t>(result.size());
    if (fault_ && fault_->kind == write_fault::failing_byte && fault_->at >= at &&
        fault_->at < at + static_cast<std::int64_t>(size)) {
      return {29, 0};
    }
    if (fault_ && fault_->kind == write_fault::full_disk) {
      if (at >= fault_->at) return {112, 0};
      size = std::min(size, static_cast<std::size_t>(fault_->at - at));
    }
    result.append(data, size);
    taken = size;
    return {};
  }
  file_error truncate(file_handle, std::int64_t length) override {
    result.resize(static_cast<std::size_t>(length));
    return {};
  }
  file_error seek(file_handle, std::int64_t offset, kvalmark::seek_to where,
                  std::int64_t& position) override {
    const auto from = static_cast<std::size_t>(offset);
    std::size_t found = std::min(from, input_.size());
    if (where == kvalmark::seek_to::hole) {
      found = zeros_as_holes_ ? std::min(input_.find('\0', from), input_.size()) : input_.size();
    } else if (where == kvalmark::seek_to::data && zeros_as_holes_) {
      found = std::min(input_.find_first_not_of('\0', from), input_.size());
    }
    offset_ = found;
    position = static_cast<std::int64_t>(found);
    return {};
  }
  file_error close(file_handle) override { return {}; }
  void* program_memory(std::size_t bytes) override {
    return kvalmark::system_fileops().program_memory(bytes);
  }

 private:
  static constexpr file_handle input_file = 3;
  static constexpr file_handle result_file = 4;
  std::string_view input_;
  std::size_t offset_ = 0;
  std::size_t read_piece_;
  std::optional<write_fault> fault_;
  bool zeros_as_holes_;
};

void require(bool condition) {
  if (!condition) std::abort();
}

const std::string header = "\r\n\r\n" + std::string(42, ' ') + "Rating\r\n\r\n";

void check_line(std::string_view line, const kvalmark::stored_player& player) {
  const std::string name(player.name);
  const auto length = static_cast<std::int64_t>(name.size());
  const std::string rating = std::to_string(player.rating);
  const std::string tail = std::string(" (") + player.sign +
                           std::to_string(std::llabs(std::llrint(player.change))) + " : " +
                           std::to_string(player.games) + ")";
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

// Warnings, kept; they come in the order of the file, each on a line the run
// reached.
class warnings_seen final : public kvalmark::run_listener {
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
    all.push_back({static_cast<int>(warning.what), warning.line, warning.source_line});
  }
  std::int64_t last = 0;
  std::vector<std::vector<std::int64_t>> all;
};

// All that a run shows of itself.
struct outcome {
  std::string result;
  int code = 0;
  std::int64_t line = 0;
  std::string file;
  std::string message;
  std::vector<std::vector<std::int64_t>> warnings;
  kvalmark::run_summary summary;
  bool operator==(const outcome& other) const {
    return result == other.result && code == other.code && line == other.line &&
           file == other.file && message == other.message && warnings == other.warnings &&
           summary.players == other.summary.players &&
           summary.lf_line_ends_only == other.summary.lf_line_ends_only;
  }
};

outcome run(std::string_view input, std::size_t read_piece, std::optional<write_fault> fault = {},
            kvalmark::scan_width width = kvalmark::widest_scan_width(),
            bool zeros_as_holes = false) {
  memory_fileops ops(input, read_piece, fault, zeros_as_holes);
  outcome seen;
  warnings_seen warnings;
  try {
    kvalmark::calculate(seen.summary, &warnings, ops, width);
  } catch (const kvalmark::ioerror& error) {
    seen.code = error.code();
    seen.line = error.line();
    seen.file = error.file();
    seen.message = error.what();
  }
  seen.result = ops.result;
  seen.warnings = warnings.all;
  return seen;
}

// What holds for the run with the reader's fast paths.
void check_run(std::string_view input, const outcome& seen) {
  // The first line read always reaches the first CR, so the reader's answer
  // is the data's, up to its first Ctrl-Z.
  const std::string_view content = input.substr(0, input.find('\x1A'));
  const bool lf_only =
      content.find('\n') != std::string_view::npos && content.find('\r') == std::string_view::npos;
  require(seen.summary.lf_line_ends_only == lf_only);
  if (seen.code != 0) {
    require(seen.code == kvalmark::iocode::read_beyond_end ||
            seen.code == kvalmark::iocode::invalid_numeric_input);
    require(seen.line >= 1);
    require(seen.file == kvalmark::rating_file_name);
    require(seen.result.empty());  // every such failure comes before the player lines
    return;
  }
  require(!lf_only);  // such a file never succeeds
  const std::string& out = seen.result;
  require(out.compare(0, header.size(), header) == 0);
  std::size_t at = header.size();
  for (std::int32_t i = 1; i <= seen.summary.players; ++i) {
    const std::size_t end = out.find("\r\n", at);
    require(end != std::string::npos);
    check_line(std::string_view(out).substr(at, end - at), kvalmark::loadplayer(i));
    if (i > 1) require(kvalmark::loadplayer(i - 1).rating >= kvalmark::loadplayer(i).rating);
    at = end + 2;
  }
  require(at == out.size());
  require(seen.summary.players >= 1 && seen.summary.players <= kvalmark::player_capacity);
}

// The result as the run checks it: after each of the header's five steps,
// then after each player line (a name holds no CR).
std::vector<std::string> steps_of(const std::string& output) {
  std::vector<std::string> steps = {"\r\n", "\r\n", std::string(42, ' ') + "Rating", "\r\n",
                                    "\r\n"};
  for (std::size_t at = header.size(); at < output.size();) {
    const std::size_t end = output.find("\r\n", at) + 2;
    steps.push_back(output.substr(at, end - at));
    at = end;
  }
  return steps;
}

// The file and code the block-by-block writer leaves on the same disk.
std::pair<std::string, int> block_by_block(const std::string& output, write_fault fault) {
  memory_fileops ops({}, 1, fault);
  kvalmark::iostatus status;
  int code = 0;
  {
    kvalmark::testing::block_by_block_writer writer(ops, status);
    writer.create(kvalmark::result_file_name);
    try {
      for (const auto& step : steps_of(output)) {
        writer.write_text(step);
        writer.check();
      }
      writer.close();
      writer.check();
    } catch (const kvalmark::ioerror& error) {
      code = error.code();
    }
  }
  return {ops.result, code};
}

// A number the fuzzer steers by the input's bytes, however few.
std::uint64_t hash_of(std::string_view input) {
  std::uint64_t h = 14695981039346656037u;
  for (const char c : input) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static const auto widths = kvalmark::available_scan_widths();
  const outcome whole = run(input, 64 * 1024);
  require(run(input, 1) == whole);
  // Reads of 200 bytes refill the buffer after three whole blocks.
  require(run(input, 200) == whole);
  for (const auto width : widths) {
    if (width != widths.back()) require(run(input, 64 * 1024, {}, width) == whole);
  }
  // Holes passed by read as their zeros do.
  require(run(input, 64 * 1024, {}, kvalmark::widest_scan_width(), true) == whole);
  require(run(input, 200, {}, kvalmark::widest_scan_width(), true) == whole);
  check_run(input, whole);
  if (whole.code != 0) return 0;

  const std::uint64_t h = hash_of(input);
  const write_fault fault{h & 1 ? write_fault::full_disk : write_fault::failing_byte,
                          static_cast<std::int64_t>((h >> 1) % (whole.result.size() + 1))};
  const outcome failed = run(input, 64 * 1024, fault);
  const auto [reference, code] = block_by_block(whole.result, fault);
  require(failed.result == reference);
  require(failed.code == code);
  if (code != 0) require(failed.file == kvalmark::result_file_name);
  return 0;
}
