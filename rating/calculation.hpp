#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fileops.hpp"
#include "scan_width.hpp"

namespace kvalmark {

inline constexpr const char* rating_file_name = "RATING.TXT";
inline constexpr const char* result_file_name = "RESULTAT.TXT";

// The most a run takes for the player table and the names it reads,
// together: a thousand times any club's file, and far short of what
// /dev/zero or a sparse file would take of a machine. Past it the run fails
// with out_of_memory.
inline constexpr std::size_t run_memory_cap = std::size_t{1} << 30;

struct run_summary {
  std::int32_t players = 0;  // lines written
  std::string rating_file;   // the names the run opened, as the directory spells them
  std::string result_file;
  // The rating file's data, as far as it was read, holds LF but no CR: its
  // lines end in LF only, which the format does not take as line ends.
  bool lf_line_ends_only = false;
};

// Something the run did that the format allows but the writer of the file
// hardly meant; the run and its result are the same as without the warning.
struct run_warning {
  enum class kind {
    game_without_rating,      // the opponent rating came from `source_line`
    text_after_hash,          // it became the next player's name
    data_after_ctrl_z,        // ignored; `line` is where the data ended
    players_beyond_capacity,  // ignored from `line` on, the first dropped name
    byte_order_mark,          // it became part of the first name
  };
  kind what;
  std::int64_t line;  // of the rating file, from 1
  std::int64_t source_line = 0;
};

// A warning in words, without the file and line.
std::string warning_text(const run_warning& warning);

// Told of each warning as the run meets it, so that a failing run has told
// all it met before its failure.
class run_listener {
 public:
  virtual void warning(const run_warning& warning) = 0;

 protected:
  ~run_listener() = default;
};

// Told what a run reads, record by record, so that a reader of the file's
// records beside the run reads them as the run does, through the run itself:
// the line of each name and game, and the text after an opponent's rating.
// A run with an observer reads every line by the general calls, which read
// alike.
class run_observer {
 public:
  virtual void player(std::int64_t line, std::string_view name, std::int32_t rating) = 0;
  virtual void game(std::int64_t line, char result, std::int32_t opponent,
                    std::string_view rest) = 0;
  // The player's "#".
  virtual void closed(std::int64_t line) = 0;

 protected:
  ~run_observer() = default;
};

// Reads RATING.TXT in the working directory, ranks the players and writes
// RESULTAT.TXT. Throws ioerror at the first failing file step, or
// out_of_memory, after releasing both files; an ioerror names the file that
// failed.
run_summary calculate(fileops& ops = system_fileops());
// The same run, filling `summary` as it goes: after a failure it tells the
// names opened and what the reader saw of the line ends. `width` is the
// reader's (every width gives the same run).
void calculate(run_summary& summary, run_listener* listener, fileops& ops = system_fileops(),
               scan_width width = widest_scan_width());

// The same run, telling `observer` what it reads.
void calculate(run_summary& summary, run_listener* listener, run_observer& observer, fileops& ops);

// The calculation run of the button: calculate, then close the main window.
void calculaterating(const std::function<void()>& close_main_window);

}  // namespace kvalmark
