#include "calculation.hpp"

#include <limits>
#include <new>
#include <utility>

#include "ioerror.hpp"
#include "playertable.hpp"
#include "ratingchange.hpp"
#include "resultfile.hpp"
#include "rounding.hpp"
#include "textfile.hpp"

namespace kvalmark {
namespace {

// One pass over the rating file; the reader and writer are open already.
class rating_run {
 public:
  rating_run(text_reader& input, text_writer& output, iostatus& status)
      : input_(input), output_(output), status_(status) {}

  std::int32_t read_and_rank() {
    read_name();
    read_rating();
    ended_ = false;
    writeheader(output_);
    players_ = 0;
    while (!ended_ && players_ < player_capacity) read_player();
    sortplayers(1, players_);
    for (std::int32_t i = 1; i <= players_; ++i) writeplayer(output_, i);
    return players_;
  }

 private:
  void check_read() {
    if (status_.pending()) throw ioerror(status_.take(), input_.failure_line());
  }
  // A failure of the run's own, at the line reading has reached.
  [[noreturn]] void fail_read(int code) { throw ioerror(code, input_.line()); }

  void read_name() {
    input_.read_line(name_);
    input_.skip_line();
    check_read();
  }

  void read_rating() {
    rating_ = input_.read_number();
    input_.skip_line();
    check_read();
  }

  bool at_end() {
    const bool end = input_.seek_end();
    check_read();
    return end;
  }

  void read_player() {
    ++players_;
    in_player_ = true;
    change_ = 0;
    games_ = 0;
    while (!at_end() && in_player_) read_game_line();
    // The data ended inside a player: without his "#" he cannot be stored.
    if (in_player_) fail_read(iocode::read_beyond_end);
  }

  void read_game_line() {
    const char result = input_.read_char();
    check_read();
    switch (result) {
      case '1': score_game(winchange); break;
      case 'x': score_game(drawchange); break;
      case '0': score_game(losschange); break;
      case '#': close_player(); break;
      default: fail_read(iocode::invalid_numeric_input);  // not a result at all
    }
  }

  void score_game(double (*change)(std::int32_t, std::int32_t)) {
    // More games than the count can hold would take a file of over 4 GB.
    if (games_ == std::numeric_limits<std::int32_t>::max()) {
      fail_read(iocode::invalid_numeric_input);
    }
    ++games_;
    const std::int32_t opponent = input_.read_number();
    input_.skip_line();
    check_read();
    change_ += change(rating_, opponent);
  }

  void close_player() {
    const std::int64_t new_rating = rating_ + round_half_even(change_);
    if (new_rating < std::numeric_limits<std::int32_t>::min() ||
        new_rating > std::numeric_limits<std::int32_t>::max()) {
      fail_read(iocode::invalid_numeric_input);
    }
    rating_ = static_cast<std::int32_t>(new_rating);
    storeplayer(players_, {change_ >= 0 ? '+' : '-', std::move(name_), rating_, change_, games_});
    in_player_ = false;
    if (at_end()) {
      ended_ = true;
    } else {
      read_name();
      read_rating();
    }
  }

  text_reader& input_;
  text_writer& output_;
  iostatus& status_;

  std::string name_;
  std::int32_t rating_ = 0;
  double change_ = 0;
  std::int32_t games_ = 0;
  std::int32_t players_ = 0;
  bool in_player_ = false;
  bool ended_ = false;
};

run_summary run_over_files(fileops& ops) {
  iostatus status;
  text_reader input(ops, status);
  input.open(ops.resolve_name(rating_file_name));
  status.check();
  text_writer output(ops, status);
  run_summary summary{0, ops.resolve_name(result_file_name)};
  output.create(summary.result_file, input.identity());
  status.check();

  rating_run run(input, output, status);
  summary.players = run.read_and_rank();

  input.close();
  status.check();
  output.close();
  status.check();
  return summary;
}

}  // namespace

run_summary calculate(fileops& ops) {
  try {
    return run_over_files(ops);
  } catch (const std::bad_alloc&) {
    throw out_of_memory();  // both files are released by now
  }
}

void calculaterating(const std::function<void()>& close_main_window) {
  calculate();
  close_main_window();
}

}  // namespace kvalmark
