#include "rating_file.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "file_io.hpp"
#include "ioerror.hpp"
#include "playertable.hpp"
#include "rating_check.hpp"

namespace kvalmark::club {
namespace {

// The run's two files in memory: the rating file served from bytes, the
// result gathered into a string.
class memory_fileops final : public fileops {
 public:
  explicit memory_fileops(std::string_view input) : input_(input) {}
  std::string result;

  std::string resolve_name(const std::string& wanted) override { return wanted; }
  file_error open_read(const std::string&, file_handle& file) override {
    file = input_file;
    offset_ = 0;
    return {};
  }
  file_error create(const std::string&, const file_to_spare&, file_handle& file) override {
    file = result_file;
    result.clear();
    return {};
  }
  file_error identify(file_handle file, file_identity& identity) override {
    identity = {0, static_cast<std::uint64_t>(file), 0, 0, 0};
    return {};
  }
  file_error read(file_handle, char* buffer, std::size_t size, std::size_t& got) override {
    got = std::min(size, input_.size() - offset_);
    std::memcpy(buffer, input_.data() + offset_, got);
    offset_ += got;
    return {};
  }
  file_error write(file_handle, const char* data, std::size_t size, std::size_t& taken) override {
    result.append(data, size);
    taken = size;
    return {};
  }
  file_error truncate(file_handle, std::int64_t length) override {
    result.resize(static_cast<std::size_t>(length));
    return {};
  }
  file_error close(file_handle) override { return {}; }
  void* program_memory(std::size_t bytes) override {
    return system_fileops().program_memory(bytes);
  }
  // One buffer, which holds no holes.
  file_error seek(file_handle, std::int64_t offset, seek_to where,
                  std::int64_t& position) override {
    const auto end = static_cast<std::int64_t>(input_.size());
    position = where == seek_to::hole ? end : std::min(offset, end);
    offset_ = static_cast<std::size_t>(position);
    return {};
  }

 private:
  static constexpr file_handle input_file = 3;
  static constexpr file_handle result_file = 4;
  std::string_view input_;
  std::size_t offset_ = 0;
};

char mirrored(char result) { return result == '1' ? '0' : result == '0' ? '1' : result; }

char white_mark(game_result result) {
  switch (result) {
    case game_result::white_wins: return '1';
    case game_result::black_wins: return '0';
    case game_result::draw: return 'x';
  }
  return 'x';
}

// Each member's games, as places in the club's list, in the order entered.
std::vector<std::vector<std::size_t>> games_by_member(const club_data& club) {
  std::vector<std::vector<std::size_t>> games(club.members.size());
  for (std::size_t i = 0; i < club.games.size(); ++i) {
    const game& g = club.games[i];
    if (g.white.member) games[*g.white.member].push_back(i);
    if (g.black.member) games[*g.black.member].push_back(i);
  }
  return games;
}

// A member's game as his record holds it: the result from his side and the
// opponent's rating and name.
struct game_view {
  char result;
  std::int32_t opponent;
  const std::string* name;
};
game_view view_of(const club_data& club, const game& g, std::size_t member) {
  const bool white = g.white.member == member;
  const side& other = white ? g.black : g.white;
  const char mark = white_mark(g.result);
  if (other.member) {
    const auto& m = club.members[*other.member];
    return {white ? mark : mirrored(mark), m.rating, &m.name};
  }
  return {white ? mark : mirrored(mark), other.outside_rating, &other.outside_name};
}

// Compares what a run reads with the club, record by record, as it reads.
class read_back final : public run_observer {
 public:
  explicit read_back(const club_data& club) : club_(club), games_(games_by_member(club)) {}

  void player(std::int64_t line, std::string_view name, std::int32_t rating) override {
    if (member_ >= club_.members.size()) differs(line, "a player more than the club has");
    const member& m = club_.members[member_];
    if (name != m.name || rating != m.rating) differs(line, "\"" + m.name + "\"");
    game_ = 0;
  }
  void game(std::int64_t line, char result, std::int32_t opponent,
            std::string_view rest) override {
    const auto& games = games_[member_];
    if (game_ >= games.size()) differs(line, "a game more than \"" + club_.members[member_].name + "\" has");
    const game_view expected = view_of(club_, club_.games[games[game_]], member_);
    if (result != expected.result || opponent != expected.opponent ||
        rest.substr(std::min<std::size_t>(1, rest.size())) != *expected.name) {
      differs(line, "a game of \"" + club_.members[member_].name + "\"");
    }
    ++game_;
  }
  void closed(std::int64_t line) override {
    if (game_ != games_[member_].size()) differs(line, "fewer games than the club has");
    ++member_;
  }
  void finish() const {
    if (member_ != club_.members.size()) differs(0, "fewer players than the club has");
  }

 private:
  [[noreturn]] static void differs(std::int64_t line, const std::string& what) {
    throw club_error(rating_file_name, line,
                     "a run would not read this as written (" + what +
                         "); nothing is written");
  }
  const club_data& club_;
  const std::vector<std::vector<std::size_t>> games_;
  std::size_t member_ = 0;
  std::size_t game_ = 0;
};

class record_collector final : public run_observer {
 public:
  std::vector<read_player> players;
  void player(std::int64_t line, std::string_view name, std::int32_t rating) override {
    players.push_back({line, std::string(name), rating, {}, 0});
  }
  void game(std::int64_t line, char result, std::int32_t opponent,
            std::string_view rest) override {
    players.back().games.push_back({line, result, opponent, std::string(rest)});
  }
  void closed(std::int64_t line) override { players.back().close_line = line; }
};

void check_capacity(const club_data& club) {
  if (club.members.empty()) {
    throw club_error(club_file_name, 0, "the club has no player; add one first");
  }
  if (club.members.size() > static_cast<std::size_t>(player_capacity)) {
    throw club_error(club_file_name, 0,
                     "the club has " + std::to_string(club.members.size()) +
                         " players, and a run reads at most " + std::to_string(player_capacity));
  }
}

}  // namespace

std::string rating_text(const club_data& club) {
  const auto games = games_by_member(club);
  std::string text;
  text.reserve(club.members.size() * 24 + club.games.size() * 48);
  for (std::size_t i = 0; i < club.members.size(); ++i) {
    const member& m = club.members[i];
    text += m.name;
    text += "\r\n";
    text += std::to_string(m.rating);
    text += "\r\n";
    for (const std::size_t g : games[i]) {
      const game_view v = view_of(club, club.games[g], i);
      text += v.result;
      text += ' ';
      text += std::to_string(v.opponent);
      text += ' ';
      text += *v.name;
      text += "\r\n";
    }
    text += "#\r\n";
  }
  return text;
}

std::string run_in_memory(std::string_view rating_bytes, run_observer* observer,
                          std::int32_t* players) {
  memory_fileops ops(rating_bytes);
  run_summary summary;
  try {
    if (observer) {
      calculate(summary, nullptr, *observer, ops);
    } else {
      calculate(summary, nullptr, ops);
    }
  } catch (const ioerror& error) {
    throw club_error(rating_file_name, error.line(), error.what());
  } catch (const out_of_memory& error) {
    throw club_error(rating_file_name, 0, error.what());
  }
  if (players) *players = summary.players;
  return std::move(ops.result);
}

std::vector<member> rated_anew(std::string_view rating_bytes, const std::vector<member>& players) {
  std::int32_t stored = 0;
  run_in_memory(rating_bytes, nullptr, &stored);
  std::unordered_map<std::string_view, std::int32_t> rating_by_name;
  for (std::int32_t i = 1; i <= stored; ++i) {
    const stored_player entry = loadplayer(i);
    rating_by_name.emplace(entry.name, entry.rating);
  }
  std::vector<member> rated;
  rated.reserve(players.size());
  for (const auto& p : players) {
    const auto found = rating_by_name.find(p.name);
    if (found == rating_by_name.end()) {
      throw club_error(rating_file_name, 0, "a run of it does not rate \"" + p.name + "\"");
    }
    rated.push_back({found->second, p.name});
  }
  return rated;
}

std::vector<read_player> read_records(std::string_view rating_bytes) {
  record_collector records;
  run_in_memory(rating_bytes, &records);
  return std::move(records.players);
}

std::optional<club_data> club_of_writers_form(std::string_view rating_bytes,
                                              text_encoding encoding) {
  try {
    auto outcome = check_rating_file(rating_bytes, encoding);
    for (const auto& f : outcome.findings) {
      if (f.what != finding::kind::unknown_opponent) return std::nullopt;
    }
    if (rating_text(outcome.club) != rating_bytes) return std::nullopt;
    return std::move(outcome.club);
  } catch (const club_error&) {
    return std::nullopt;  // a run fails on it
  }
}

namespace {

// Refuses what the writer may not replace, before anything is written.
void refuse_unwritable(fileops& ops, const std::string& path) {
  entry_status status;
  if (const file_error error = ops.inspect(path, status)) fail_on_file(path, error);
  if (status.exists && (status.link || status.directory || status.read_only)) {
    fail_on_file(path, {iocode::access_denied, 0});
  }
}

bool in_writers_form(std::string_view bytes, text_encoding encoding) {
  return club_of_writers_form(bytes, encoding).has_value();
}

// A hand-made RATING.TXT is kept as RATING.BAK before it is replaced, unless
// a hand-made RATING.BAK is there already, which is never overwritten.
bool keep_hand_made(fileops& ops, const std::string& old, text_encoding encoding) {
  if (in_writers_form(old, encoding)) return false;
  refuse_unwritable(ops, backup_file_name);
  if (const auto backup = read_whole_file(ops, backup_file_name)) {
    if (*backup == old) return false;
    if (!in_writers_form(*backup, encoding)) {
      throw club_error(backup_file_name, 0,
                       std::string("it keeps a hand-made ") + rating_file_name +
                           " and is never overwritten; move it away, and " + rating_file_name +
                           ", which is hand-made too, will be kept in its place");
    }
  }
  replace_whole_file(ops, backup_file_name, old);
  return true;
}

}  // namespace

write_outcome write_rating_file(fileops& ops, const club_data& club) {
  check_capacity(club);
  const std::string path = rating_file_name;
  const std::string bytes = rating_text(club);
  write_outcome outcome{false, false, club.members.size(), club.games.size()};
  refuse_unwritable(ops, path);
  file_handle held = no_file;
  if (const file_error error = ops.hold(path, held)) {
    if (error.code != iocode::file_not_found) fail_on_file(path, error);
  }
  open_file old_file(ops, held);
  if (held != no_file) {
    const std::string old = read_open_file(ops, held, path);
    if (old == bytes) {
      outcome.unchanged = true;
      return outcome;
    }
    outcome.backed_up = keep_hand_made(ops, old, club.encoding);
  }
  write_beside(ops, path, bytes);
  try {
    const auto written = read_whole_file(ops, beside(path));
    read_back check(club);
    run_in_memory(written.value_or(std::string()), &check);
    check.finish();
  } catch (...) {
    discard_beside(ops, path);
    throw;
  }
#ifdef _WIN32
  // Windows renames nothing over a file open anywhere, even one shared for
  // deletion: the hold ends just before.
  if (held != no_file) old_file.close();
#endif
  put_in_place(ops, path);
  return outcome;
}

}  // namespace kvalmark::club
