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

constexpr std::string_view line_end = "\r\n";
constexpr std::size_t widest_rating = 11;  // "-2147483648"

// Copies run in whole blocks of this size: a piece's copy may write up to
// a block past its end, into room the next piece or the buffer's slack
// takes, and read as far past its source, which the parts' slack holds.
constexpr std::size_t block = 16;

void put_blocks(char* to, const char* from, std::size_t size) {
  for (std::size_t done = 0; done < size; done += block) std::memcpy(to + done, from + done, block);
}

// A rating's decimal digits, written from the field's end backwards.
std::size_t put_rating(char* to, std::int32_t rating) {
  char digits[widest_rating];
  char* at = digits + widest_rating;
  auto magnitude = static_cast<std::uint32_t>(rating);
  if (rating < 0) magnitude = 0u - magnitude;
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (rating < 0) *--at = '-';
  const auto size = static_cast<std::size_t>(digits + widest_rating - at);
  std::memcpy(to, at, size);
  return size;
}

// Every piece of text the file repeats, made once side by side in one
// buffer: each member's head ("NAME\r\nRATING\r\n") and his part of a game
// line against him (" RATING NAME\r\n"), and each outside player's part.
class prepared_parts {
 public:
  struct piece {
    std::size_t at;
    std::size_t size;
  };
  std::vector<piece> heads, members, outsiders;

  explicit prepared_parts(const std::vector<member>& club) {
    std::size_t size = block;
    for (const member& m : club) size += 2 * (m.name.size() + 2 * widest_rating + 6);
    bytes_.resize(size);
    heads.reserve(club.size());
    members.reserve(club.size());
    for (const member& m : club) {
      heads.push_back(head(m));
      members.push_back(part(m.rating, m.name));
    }
  }
  void add_outsider(const side& guest) {
    const std::size_t need = guest.outside_name.size() + widest_rating + 4 + block;
    if (at_ + need > bytes_.size()) bytes_.resize(2 * bytes_.size() + need);
    outsiders.push_back(part(guest.outside_rating, guest.outside_name));
  }
  const char* data() const { return bytes_.data(); }

 private:
  piece head(const member& m) {
    const std::size_t start = at_;
    put(m.name);
    put(line_end);
    at_ += put_rating(bytes_.data() + at_, m.rating);
    put(line_end);
    return {start, at_ - start};
  }
  piece part(std::int32_t rating, std::string_view name) {
    const std::size_t start = at_;
    bytes_[at_++] = ' ';
    at_ += put_rating(bytes_.data() + at_, rating);
    bytes_[at_++] = ' ';
    put(name);
    put(line_end);
    return {start, at_ - start};
  }
  void put(std::string_view text) {
    std::memcpy(bytes_.data() + at_, text.data(), text.size());
    at_ += text.size();
  }

  std::string bytes_;  // at least a block of slack after the last part
  std::size_t at_ = 0;
};

// Each member's games as his record holds them, in the order entered:
// member i's are entries first[i] to first[i + 1]. The games are read once,
// into a compact copy, and scattered from it, so that the file is then laid
// down reading them in its own order.
struct member_records {
  // The opponent: a member's place, or `outside` and the outside player's
  // place among the parts' outsiders.
  struct entry {
    std::uint32_t opponent;
    char result;  // from the member's side, as his record has it
  };
  static constexpr std::uint32_t outside = 0x80000000u;
  std::vector<std::size_t> first;
  std::vector<entry> entries;
  std::vector<std::int32_t> outside_ratings;  // in the order of the games

  // Outside players' parts, if asked for, are added to `parts` on the way.
  member_records(const club_data& club, prepared_parts* parts) : first(club.members.size() + 1, 0) {
    struct pairing {
      std::uint32_t white, black;  // a member's place, or `outside` and more
      char mark;
    };
    std::vector<pairing> pairings(club.games.size());
    for (std::size_t i = 0; i < club.games.size(); ++i) {
      const game& g = club.games[i];
      const auto place = [&](const side& s) {
        if (s.member) return static_cast<std::uint32_t>(*s.member);
        if (parts) parts->add_outsider(s);
        outside_ratings.push_back(s.outside_rating);
        return outside | static_cast<std::uint32_t>(outside_ratings.size() - 1);
      };
      pairings[i] = {place(g.white), place(g.black), white_mark(g.result)};
      if (g.white.member) ++first[*g.white.member + 1];
      if (g.black.member) ++first[*g.black.member + 1];
    }
    for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    entries.resize(first.back());
    std::vector<std::size_t> next(first.begin(), first.end() - 1);
    for (const pairing& p : pairings) {
      if ((p.white & outside) == 0) entries[next[p.white]++] = {p.black, p.mark};
      if ((p.black & outside) == 0) entries[next[p.black]++] = {p.white, mirrored(p.mark)};
    }
  }
  std::size_t count(std::size_t member) const { return first[member + 1] - first[member]; }
};

std::int32_t opponent_rating(const club_data& club, const member_records& records,
                             std::uint32_t opponent) {
  if ((opponent & member_records::outside) != 0) {
    return records.outside_ratings[opponent & ~member_records::outside];
  }
  return club.members[opponent].rating;
}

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
      change += scorechange(own, opponent_rating(club_, records_, game.opponent), score);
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

}  // namespace

namespace {

// The file laid down into a buffer, passed on to `take` whenever a piece
// would not fit (a file of a million lines made without growing it), or
// into a buffer of the file's size. The place written to is kept in locals:
// a char store could alias a member, which would then be read again after
// every byte.
void lay_rating_file(const club_data& club, const member_records& records,
                     const prepared_parts& parts, std::string& buffer,
                     const std::function<void(std::string_view)>& take) {
  char* start = buffer.data();
  char* end = start + buffer.size();
  char* at = start;
  const auto room = [&](std::size_t size) {
    if (static_cast<std::size_t>(end - at) >= size + block) return;
    if (at != start) take(std::string_view(start, static_cast<std::size_t>(at - start)));
    if (size + block > buffer.size()) buffer.resize(size + block);
    start = at = buffer.data();
    end = start + buffer.size();
  };
  const char* bytes = parts.data();
  for (std::size_t i = 0; i < club.members.size(); ++i) {
    const auto head = parts.heads[i];
    room(head.size);
    put_blocks(at, bytes + head.at, head.size);
    at += head.size;
    for (std::size_t k = records.first[i]; k < records.first[i + 1]; ++k) {
      const auto game = records.entries[k];
      const auto part = (game.opponent & member_records::outside) != 0
                            ? parts.outsiders[game.opponent & ~member_records::outside]
                            : parts.members[game.opponent];
      room(1 + part.size);
      *at = game.result;
      put_blocks(at + 1, bytes + part.at, part.size);
      at += 1 + part.size;
    }
    room(3);
    std::memcpy(at, "#\r\n", 3);
    at += 3;
  }
  if (at != start) take(std::string_view(start, static_cast<std::size_t>(at - start)));
}

}  // namespace

std::string rating_text(const club_data& club) {
  prepared_parts parts(club.members);
  const member_records records(club, &parts);
  std::size_t size = block;
  for (const auto& head : parts.heads) size += head.size + 3;  // and "#\r\n"
  for (const auto& entry : records.entries) {
    size += 1 + ((entry.opponent & member_records::outside) != 0
                     ? parts.outsiders[entry.opponent & ~member_records::outside].size
                     : parts.members[entry.opponent].size);
  }
  // Laid down in place, in a buffer of the file's size and a block's slack,
  // in large pages where the system has them: tens of megabytes made anew
  // would otherwise cost more in page faults than in laying them down.
  std::string text;
  text.reserve(size);
  const auto from = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first =
      (from + memory_piece_bytes - 1) / memory_piece_bytes * memory_piece_bytes;
  const std::uintptr_t last = (from + text.capacity()) / memory_piece_bytes * memory_piece_bytes;
  if (last > first) prefer_large_pages(reinterpret_cast<void*>(first), last - first);
  text.resize(size);
  lay_rating_file(club, records, parts, text, [](std::string_view) {});
  text.resize(size - block);
  return text;
}

std::string rating_text_plainly(const club_data& club) {
  std::vector<std::vector<std::size_t>> games_of(club.members.size());
  for (std::size_t i = 0; i < club.games.size(); ++i) {
    const game& g = club.games[i];
    if (g.white.member) games_of[*g.white.member].push_back(i);
    if (g.black.member) games_of[*g.black.member].push_back(i);
  }
  std::string text;
  for (std::size_t m = 0; m < club.members.size(); ++m) {
    text += club.members[m].name + "\r\n" + std::to_string(club.members[m].rating) + "\r\n";
    for (const std::size_t i : games_of[m]) {
      const game& g = club.games[i];
      const bool white = g.white.member == m;
      const side& other = white ? g.black : g.white;
      const member* opponent = other.member ? &club.members[*other.member] : nullptr;
      text += white ? white_mark(g.result) : mirrored(white_mark(g.result));
      text += " " + std::to_string(opponent ? opponent->rating : other.outside_rating) + " ";
      text += (opponent ? opponent->name : other.outside_name) + "\r\n";
    }
    text += "#\r\n";
  }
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
  prepared_parts parts(club.members);
  const member_records records(club, &parts);
  {
    // Compared with the old file as it is written.
    bool same = held != no_file;
    std::size_t written = 0;
    file_beside file(ops, path);
    std::string buffer(std::size_t{1} << 20, '\0');
    lay_rating_file(club, records, parts, buffer, [&](std::string_view piece) {
      same = same && written + piece.size() <= old.size() &&
             old.compare(written, piece.size(), piece) == 0;
      written += piece.size();
      file.write(piece);
    });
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
