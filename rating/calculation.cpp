#include "calculation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#include "ioerror.hpp"
#include "playertable.hpp"
#include "ratingchange.hpp"
#include "resultfile.hpp"
#include "text_reader.hpp"
#include "text_writer.hpp"

namespace kvalmark {
namespace {

// One pass over the rating file; the reader and writer are open already.
class rating_run {
 public:
  rating_run(fileops& ops, text_reader& input, text_writer& output, run_listener* listener,
             run_observer* observer)
      : ops_(ops), input_(input), output_(output), listener_(listener), observer_(observer) {}

  std::int32_t read_and_rank() {
    read_name();
    if (player_.name.starts_with("\xEF\xBB\xBF")) warn(run_warning::kind::byte_order_mark, 1);
    read_rating();
    observe_player(1);
    ended_ = false;
    writeheader(output_);
    players_ = 0;
    // Where the first player would take it, from the run's own layer.
    take_player_table_memory(ops_);
    while (!ended_ && players_ < player_capacity) read_player();
    // Only the capacity stops the loop without the end flag.
    if (ended_) {
      note_data_after_ctrl_z();
    } else {
      warn(run_warning::kind::players_beyond_capacity, next_name_line_);
    }
    sortplayers(1, players_);
    writeplayers(output_, players_);
    // The blocks still gathered reach the file before the run closes the
    // rating file, so that a failure among them ends the run first.
    output_.pass_blocks();
    output_.check();
    return players_;
  }

 private:
  void warn(run_warning::kind what, std::int64_t line, std::int64_t source_line = 0) {
    if (listener_) listener_->warning({what, line, source_line});
  }
  // At the end of data: the line reading has reached is the Ctrl-Z's.
  void note_data_after_ctrl_z() {
    if (input_.ctrl_z_hid_data()) warn(run_warning::kind::data_after_ctrl_z, input_.line());
  }

  // The table's room, with the ranking's arrays, is taken at its first use,
  // whatever the run; the names are the one being read and the long ones
  // this run stored (an earlier run's stay in the entries not filled again).
  static constexpr std::size_t names_room = run_memory_cap - player_table_bytes;

  void read_name() {
    const std::size_t room = names_held_ < names_room ? names_room - names_held_ : 0;
    if (!input_.read_line(player_.name, room)) throw out_of_memory();
    input_.skip_line();
    input_.check();
  }

  void read_rating() {
    rating_ = input_.read_number_and_skip_line();
    input_.check();
  }

  void observe_player(std::int64_t name_line) {
    if (observer_) observer_->player(name_line, player_.name, rating_);
  }

  bool at_end() {
    const bool end = input_.seek_end();
    input_.check();
    return end;
  }

  void read_player() {
    ++players_;
    in_player_ = true;
    change_ = 0;
    games_ = 0;
    while (in_player_) {
      score_game_lines_in_buffer();
      if (close_player_in_buffer()) break;
      if (at_end()) break;
      read_game_line();
    }
    // The data ended inside a player: without his "#" he cannot be stored.
    if (in_player_) {
      note_data_after_ctrl_z();
      input_.raise(iocode::read_beyond_end);
    }
  }

  void read_game_line() {
    const char result = input_.read_char();
    input_.check();
    if (const int score = score_32ths(result); score >= 0) {
      score_game(result, score);
    } else if (result == '#') {
      close_player();
    } else {
      input_.raise(iocode::invalid_numeric_input);  // not a result at all
    }
  }

  // A game's score in 32nds of a point from its result ('1' a win, 'x' a
  // draw, '0' a loss), or -1 for any other character.
  static constexpr auto scores = [] {
    std::array<std::int8_t, 256> all{};
    all.fill(-1);
    all['1'] = 32;
    all['x'] = 16;
    all['0'] = 0;
    return all;
  }();
  static int score_32ths(char result) { return scores[static_cast<unsigned char>(result)]; }
  static constexpr auto results = [] {
    text_reader::char_set all{};
    for (std::size_t c = 0; c < all.size(); ++c) all[c] = scores[c] >= 0;
    return all;
  }();

  // Game lines that lie whole in the buffer in the reader's number form, in
  // batches; whatever else comes, and the game that would take the count
  // past its limit, goes to read_game_line.
  void score_game_lines_in_buffer() {
    if (observer_) return;
    for (;;) {
      const auto room = std::min<std::size_t>(games_batch_.size(),
                                              std::numeric_limits<std::int32_t>::max() - games_);
      const std::size_t n = input_.read_marked_numbers(results, {games_batch_.data(), room});
      // Summed as whole points, halved once: every partial sum is exact in a
      // double as in an integer, so the sum is the one game by game gives,
      // without a floating-point add's wait per game.
      std::int64_t points = 0;
      for (const auto& game : std::span(games_batch_.data(), n)) {
        points += unhalved_scorechange(rating_, game.number, score_32ths(game.mark));
      }
      change_ += halved(rating_) ? static_cast<double>(points) * 0.5 : static_cast<double>(points);
      games_ += static_cast<std::int32_t>(n);
      if (n < games_batch_.size()) return;
    }
  }

  void score_game(char result, int score_32ths) {
    // More games than the count can hold would take a file of over 4 GB.
    if (games_ == std::numeric_limits<std::int32_t>::max()) {
      input_.raise(iocode::invalid_numeric_input);
    }
    ++games_;
    const std::int64_t game_line = input_.line();
    const std::int32_t opponent =
        observer_ ? read_observed_opponent(result, game_line) : input_.read_number_and_skip_line();
    // The number may stand on a later line; at the end of data none was taken.
    if (input_.number_line() != game_line && !input_.number_met_end()) {
      warn(run_warning::kind::game_without_rating, game_line, input_.number_line());
    }
    input_.check();
    change_ += scorechange(rating_, opponent, score_32ths);
  }

  // read_number_and_skip_line, keeping the line's rest for the observer.
  std::int32_t read_observed_opponent(char result, std::int64_t game_line) {
    const std::int32_t opponent = input_.read_number();
    input_.read_line(rest_);
    input_.skip_line();
    input_.check();
    observer_->game(game_line, result, opponent, rest_);
    return opponent;
  }

  // Halves to the even neighbour: the default rounding mode, which the
  // program never leaves.
  std::int64_t new_rating() const { return rating_ + std::llrint(change_); }
  static bool fits(std::int64_t rating) {
    return rating >= std::numeric_limits<std::int32_t>::min() &&
           rating <= std::numeric_limits<std::int32_t>::max();
  }

  void store_player(std::int64_t new_rating) {
    rating_ = static_cast<std::int32_t>(new_rating);
    // The table copies the name, so the name's storage serves the next one;
    // a long name's copy counts against the names' room beside it.
    const std::size_t kept = player_.name.size() > inline_name_bytes ? player_.name.size() : 0;
    if (names_held_ + player_.name.capacity() + kept > names_room) throw out_of_memory();
    names_held_ += kept;
    player_.sign = change_ >= 0 ? '+' : '-';
    player_.rating = rating_;
    player_.change = change_;
    player_.games = games_;
    storeplayer(players_, player_);
    in_player_ = false;
  }

  // The "#" and the next player's name and rating, read at once where they
  // lie whole in the buffer: what close_player reads where it finds no
  // fault and warns of nothing, the name within the storage the name before
  // took.
  bool close_player_in_buffer() {
    const std::int64_t rating = new_rating();
    std::string_view next_name;
    std::int32_t next_rating = 0;
    if (observer_ || !fits(rating) ||
        !input_.read_record_end_in_buffer('#', player_.name.capacity(), next_name, next_rating)) {
      return false;
    }
    store_player(rating);
    next_name_line_ = input_.line() - 2;
    player_.name.assign(next_name);
    rating_ = next_rating;
    return true;
  }

  void close_player() {
    const std::int64_t rating = new_rating();
    if (!fits(rating)) input_.raise(iocode::invalid_numeric_input);
    store_player(rating);
    const std::int64_t hash_line = input_.line();
    if (observer_) observer_->closed(hash_line);
    if (at_end()) {
      ended_ = true;
    } else {
      next_name_line_ = input_.line();
      if (next_name_line_ == hash_line) warn(run_warning::kind::text_after_hash, hash_line);
      read_name();
      read_rating();
      observe_player(next_name_line_);
    }
  }

  fileops& ops_;
  text_reader& input_;
  text_writer& output_;
  run_listener* listener_;
  run_observer* observer_;
  std::string rest_;  // of the latest game line, for the observer

  playertype player_;  // the name read; the rest filled at the "#"
  std::int32_t rating_ = 0;
  double change_ = 0;
  std::int32_t games_ = 0;
  std::int32_t players_ = 0;
  bool in_player_ = false;
  bool ended_ = false;
  std::int64_t next_name_line_ = 0;  // where the name after the latest "#" began
  std::size_t names_held_ = 0;       // the long names stored
  std::array<text_reader::marked_number, 64> games_batch_;
};

void run_files(run_summary& summary, run_listener* listener, run_observer* observer, fileops& ops,
               iostatus& status, text_reader& input) {
  summary.rating_file = ops.resolve_name(rating_file_name);
  input.open(summary.rating_file);
  input.check();
  text_writer output(ops, status);
  summary.result_file = ops.resolve_name(result_file_name);
  output.create(summary.result_file, {summary.rating_file, input.identity()});
  output.check();

  rating_run run(ops, input, output, listener, observer);
  summary.players = run.read_and_rank();

  input.close();
  input.check();
  output.close();
  output.check();
}

// Tells what the reader saw of the line ends however the run ends.
class line_ends_note {
 public:
  line_ends_note(run_summary& summary, const text_reader& input)
      : summary_(summary), input_(input) {}
  ~line_ends_note() { summary_.lf_line_ends_only = input_.lf_line_ends_only(); }
  line_ends_note(const line_ends_note&) = delete;
  line_ends_note& operator=(const line_ends_note&) = delete;

 private:
  run_summary& summary_;
  const text_reader& input_;
};

void calculate_observed(run_summary& summary, run_listener* listener, run_observer* observer,
                        fileops& ops, scan_width width) {
  summary = {};
  iostatus status;
  text_reader input(ops, status, width);
  const line_ends_note note(summary, input);
  try {
    run_files(summary, listener, observer, ops, status, input);
  } catch (const std::bad_alloc&) {
    throw out_of_memory();  // both files are released on the way out, as after any failure
  }
}

}  // namespace

void calculate(run_summary& summary, run_listener* listener, fileops& ops, scan_width width) {
  calculate_observed(summary, listener, nullptr, ops, width);
}

void calculate(run_summary& summary, run_listener* listener, run_observer& observer, fileops& ops) {
  calculate_observed(summary, listener, &observer, ops, widest_scan_width());
}

std::string warning_text(const run_warning& warning) {
  using kind = run_warning::kind;
  switch (warning.what) {
    case kind::game_without_rating:
      return "game line without an opponent rating; the first word of line " +
             std::to_string(warning.source_line) + " was read as the opponent's rating";
    case kind::text_after_hash:
      return "text after \"#\" on this line became the next player's name";
    case kind::data_after_ctrl_z: return "data after the Ctrl-Z on this line was ignored";
    case kind::players_beyond_capacity:
      return "this player and the rest of the file were ignored: at most " +
             std::to_string(player_capacity) + " players are read";
    case kind::byte_order_mark: return "a byte-order mark (EF BB BF) became part of the first name";
  }
  return "unknown warning";
}

run_summary calculate(fileops& ops) {
  run_summary summary;
  calculate(summary, nullptr, ops);
  return summary;
}

void calculaterating(const std::function<void()>& close_main_window) {
  calculate();
  close_main_window();
}

}  // namespace kvalmark
