#include "rating_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "file_io.hpp"
#include "ioerror.hpp"
#include "playertable.hpp"
#include "rating_check.hpp"
#include "ratingchange.hpp"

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

// A run of the file written beside RATING.TXT, read from the disk through
// the seam as every run reads; its result goes nowhere, for the run's table
// is what is compared.
class written_file_run final : public fileops {
 public:
  written_file_run(fileops& ops, std::string written) : ops_(ops), written_(std::move(written)) {}

  std::string resolve_name(const std::string&) override { return written_; }
  file_error open_read(const std::string& path, file_handle& file) override {
    return ops_.open_read(path, file);
  }
  file_error create(const std::string&, const file_to_spare&, file_handle& file) override {
    file = nowhere;
    return {};
  }
  file_error identify(file_handle file, file_identity& identity) override {
    return ops_.identify(file, identity);
  }
  file_error read(file_handle file, char* buffer, std::size_t size, std::size_t& got) override {
    return ops_.read(file, buffer, size, got);
  }
  file_error write(file_handle, const char*, std::size_t size, std::size_t& taken) override {
    taken = size;
    return {};
  }
  file_error truncate(file_handle, std::int64_t) override { return {}; }
  file_error seek(file_handle file, std::int64_t offset, seek_to where,
                  std::int64_t& position) override {
    return ops_.seek(file, offset, where, position);
  }
  file_error close(file_handle file) override {
    return file == nowhere ? file_error{} : ops_.close(file);
  }
  void* program_memory(std::size_t bytes) override { return ops_.program_memory(bytes); }

 private:
  static constexpr file_handle nowhere = -2;
  fileops& ops_;
  std::string written_;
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

// Each member's games as his record holds them, in the order entered:
// member i's are entries first[i] to first[i + 1]. Made in one pass over the
// games, so that the file is then laid down reading them in its own order.
struct member_records {
  // The opponent: a member's place, or `outside` and the game's place.
  struct entry {
    std::uint32_t opponent;
    char result;  // from the member's side, as his record has it
  };
  static constexpr std::uint32_t outside = 0x80000000u;
  std::vector<std::size_t> first;
  std::vector<entry> entries;

  explicit member_records(const club_data& club) : first(club.members.size() + 1, 0) {
    for (const game& g : club.games) {
      if (g.white.member) ++first[*g.white.member + 1];
      if (g.black.member) ++first[*g.black.member + 1];
    }
    for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    entries.resize(first.back());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < club.games.size(); ++i) {
      const game& g = club.games[i];
      const char mark = white_mark(g.result);
      const auto opponent = [&](const side& other) {
        return other.member ? static_cast<std::uint32_t>(*other.member)
                            : outside | static_cast<std::uint32_t>(i);
      };
      if (g.white.member) entries[next[*g.white.member]++] = {opponent(g.black), mark};
      if (g.black.member) entries[next[*g.black.member]++] = {opponent(g.white), mirrored(mark)};
    }
  }
  std::size_t count(std::size_t member) const { return first[member + 1] - first[member]; }
};

// The player from outside the club in a game.
const side& outside_side(const club_data& club, std::uint32_t opponent) {
  const game& g = club.games[opponent & ~member_records::outside];
  return g.white.member ? g.black : g.white;
}

std::int32_t opponent_rating(const club_data& club, std::uint32_t opponent) {
  if ((opponent & member_records::outside) != 0) return outside_side(club, opponent).outside_rating;
  return club.members[opponent].rating;
}

// A rating's decimal digits, in a buffer of its own.
struct rating_digits {
  std::array<char, 12> text{};
  std::size_t size = 0;
  explicit rating_digits(std::int32_t rating) {
    size = static_cast<std::size_t>(
        std::to_chars(text.data(), text.data() + text.size(), rating).ptr - text.data());
  }
  std::string_view view() const { return {text.data(), size}; }
};

// The file's bytes laid down in a buffer sized for them beforehand: a file
// of a million lines is made in one allocation.
class byte_layer {
 public:
  explicit byte_layer(std::size_t size) { bytes_.resize(size); }
  void put(std::string_view text) {
    std::memcpy(bytes_.data() + at_, text.data(), text.size());
    at_ += text.size();
  }
  void put(char c) { bytes_[at_++] = c; }
  std::string done() && {
    bytes_.resize(at_);
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

constexpr std::string_view line_end = "\r\n";
constexpr std::size_t widest_rating = 11;  // "-2147483648"

// What a run of the written file must give: each member rated once, under
// his name, at his rating and the changes of his games added in his
// record's order, as the run adds them, with his count of games; and no
// warning, each of which says that a line reads otherwise than written.
class read_back final : public run_listener {
 public:
  read_back(const club_data& club, const member_records& records)
      : club_(club), records_(records) {}
  void warning(const run_warning& warning) override {
    if (!warned_) warned_ = warning;
  }

  // The run ranks by new rating, equal ones in the file's order: the
  // members so ranked are the run's table, entry by entry.
  void compare(std::int32_t players) const {
    if (warned_) differs(warned_->line, "the run warns of this line");
    if (static_cast<std::size_t>(players) != club_.members.size()) {
      differs(0, "it reads " + std::to_string(players) + " players of " +
                     std::to_string(club_.members.size()));
    }
    std::vector<std::int64_t> rated(club_.members.size());
    std::vector<std::uint32_t> ranking(club_.members.size());
    for (std::size_t m = 0; m < rated.size(); ++m) {
      rated[m] = new_rating(m);
      ranking[m] = static_cast<std::uint32_t>(m);
    }
    std::stable_sort(ranking.begin(), ranking.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return rated[a] > rated[b]; });
    for (std::int32_t i = 1; i <= players; ++i) {
      const stored_player entry = loadplayer(i);
      const std::uint32_t m = ranking[static_cast<std::size_t>(i - 1)];
      if (entry.name != club_.members[m].name || entry.rating != rated[m] ||
          entry.games != static_cast<std::int32_t>(records_.count(m))) {
        differs(0, "it does not rate \"" + club_.members[m].name + "\" as his games do");
      }
    }
  }

 private:
  std::int64_t new_rating(std::size_t m) const {
    const std::int32_t own = club_.members[m].rating;
    double change = 0;
    for (std::size_t k = records_.first[m]; k < records_.first[m + 1]; ++k) {
      const auto& game = records_.entries[k];
      const int score = game.result == '1' ? 32 : game.result == 'x' ? 16 : 0;
      change += scorechange(own, opponent_rating(club_, game.opponent), score);
    }
    return own + std::llrint(change);
  }
  [[noreturn]] static void differs(std::int64_t line, const std::string& what) {
    throw club_error(rating_file_name, line,
                     "a run would not read this as written (" + what + "); nothing is written");
  }

  const club_data& club_;
  const member_records& records_;
  std::optional<run_warning> warned_;
};

class record_collector final : public run_observer, public run_listener {
 public:
  std::vector<read_player> players;
  std::vector<run_warning> warnings;
  void warning(const run_warning& warning) override { warnings.push_back(warning); }
  void player(std::int64_t line, std::string_view name, std::int32_t rating) override {
    players.push_back({line, std::string(name), rating, {}, 0});
  }
  void game(std::int64_t line, char result, std::int32_t opponent, std::string_view rest) override {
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

// " RATING NAME\r\n" of every member, his part of a game line against him,
// side by side in one buffer.
class opponent_parts {
 public:
  explicit opponent_parts(const std::vector<member>& members) : at_(members.size() + 1, 0) {
    std::size_t size = 0;
    for (const member& m : members) size += 2 + widest_rating + m.name.size() + line_end.size();
    byte_layer parts(size);
    std::size_t at = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      at += put(parts, members[i].rating, members[i].name);
      at_[i + 1] = at;
    }
    bytes_ = std::move(parts).done();
  }
  template <typename Layer>
  static std::size_t put(Layer& out, std::int32_t rating, std::string_view name) {
    const rating_digits digits(rating);
    out.put(' ');
    out.put(digits.view());
    out.put(' ');
    out.put(name);
    out.put(line_end);
    return 2 + digits.size + name.size() + line_end.size();
  }
  std::string_view of(std::size_t member) const {
    return std::string_view(bytes_).substr(at_[member], at_[member + 1] - at_[member]);
  }
  std::size_t total() const { return bytes_.size(); }

 private:
  std::vector<std::size_t> at_;
  std::string bytes_;
};

}  // namespace

namespace {

// The file laid down into a buffer of a fixed size, passed on whenever a
// line would not fit: a file of a million lines is made without growing.
class piece_layer {
 public:
  explicit piece_layer(std::function<void(std::string_view)> take)
      : take_(std::move(take)), buffer_(std::size_t{1} << 20, '\0') {}
  // Room for a line of at most `size` bytes.
  void room(std::size_t size) {
    if (at_ + size <= buffer_.size()) return;
    flush();
    if (size > buffer_.size()) buffer_.resize(size);
  }
  void put(std::string_view text) {
    std::memcpy(buffer_.data() + at_, text.data(), text.size());
    at_ += text.size();
  }
  void put(char c) { buffer_[at_++] = c; }
  void flush() {
    if (at_ > 0) take_(std::string_view(buffer_).substr(0, at_));
    at_ = 0;
  }

 private:
  std::function<void(std::string_view)> take_;
  std::string buffer_;
  std::size_t at_ = 0;
};

void lay_rating_file(const club_data& club, const member_records& records, piece_layer& out) {
  const opponent_parts parts(club.members);
  for (std::size_t i = 0; i < club.members.size(); ++i) {
    const std::string_view name = club.members[i].name;
    const std::string_view part = parts.of(i);
    out.room(name.size() + part.size() + 2 * line_end.size());
    out.put(name);
    out.put(line_end);
    // His own rating is his part's first number.
    out.put(part.substr(1, part.find(' ', 1) - 1));
    out.put(line_end);
    for (std::size_t k = records.first[i]; k < records.first[i + 1]; ++k) {
      const auto& game = records.entries[k];
      if ((game.opponent & member_records::outside) != 0) {
        const side& guest = outside_side(club, game.opponent);
        out.room(3 + widest_rating + guest.outside_name.size() + line_end.size());
        out.put(game.result);
        opponent_parts::put(out, guest.outside_rating, guest.outside_name);
      } else {
        const std::string_view opponent = parts.of(game.opponent);
        out.room(1 + opponent.size());
        out.put(game.result);
        out.put(opponent);
      }
    }
    out.room(1 + line_end.size());
    out.put('#');
    out.put(line_end);
  }
  out.flush();
}

}  // namespace

std::string rating_text(const club_data& club) {
  const member_records records(club);
  std::size_t names = 0;
  for (const member& m : club.members) names += m.name.size();
  // Room for it at once, where the outside players' names are no longer
  // than the members': each game line a result, a rating and a name.
  const std::size_t per_game =
      (club.members.empty() ? 0 : names / club.members.size()) + 3 + widest_rating + 2;
  std::string text;
  text.reserve(names + club.members.size() * (widest_rating + 7) +
               records.entries.size() * per_game);
  piece_layer out([&](std::string_view piece) { text += piece; });
  lay_rating_file(club, records, out);
  return text;
}

std::string run_in_memory(std::string_view rating_bytes, run_observer* observer,
                          std::int32_t* players, run_listener* listener) {
  memory_fileops ops(rating_bytes);
  run_summary summary;
  try {
    if (observer) {
      calculate(summary, listener, *observer, ops);
    } else {
      calculate(summary, listener, ops);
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

std::vector<read_player> read_records(std::string_view rating_bytes,
                                      std::vector<run_warning>* warnings) {
  record_collector records;
  try {
    run_in_memory(rating_bytes, &records, nullptr, &records);
  } catch (...) {
    if (warnings) *warnings = std::move(records.warnings);
    throw;
  }
  if (warnings) *warnings = std::move(records.warnings);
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
  write_outcome outcome{false, false, club.members.size(), club.games.size()};
  refuse_unwritable(ops, path);
  file_handle held = no_file;
  if (const file_error error = ops.hold(path, held)) {
    if (error.code != iocode::file_not_found) fail_on_file(path, error);
  }
  open_file old_file(ops, held);
  const std::string old = held != no_file ? read_open_file(ops, held, path) : std::string();
  const member_records records(club);
  {
    // Compared with the old file as it is written.
    bool same = held != no_file;
    std::size_t written = 0;
    file_beside file(ops, path);
    piece_layer out([&](std::string_view piece) {
      same = same && written + piece.size() <= old.size() &&
             old.compare(written, piece.size(), piece) == 0;
      written += piece.size();
      file.write(piece);
    });
    lay_rating_file(club, records, out);
    if (same && written == old.size()) {
      outcome.unchanged = true;
      return outcome;
    }
    file.finish();
  }
  try {
    written_file_run written(ops, beside(path));
    read_back check(club, records);
    run_summary summary;
    try {
      calculate(summary, &check, written);
    } catch (const ioerror& error) {
      throw club_error(rating_file_name, error.line(), error.what());
    }
    check.compare(summary.players);
    if (held != no_file) outcome.backed_up = keep_hand_made(ops, old, club.encoding);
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
