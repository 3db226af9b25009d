#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fileops.hpp"

namespace kvalmark {

inline constexpr const char* rating_file_name = "RATING.TXT";
inline constexpr const char* result_file_name = "RESULTAT.TXT";

struct run_summary {
  std::int32_t players = 0;  // lines written
  std::string result_file;   // the name the result went to
};

// Reads RATING.TXT in the working directory, ranks the players and writes
// RESULTAT.TXT. Throws ioerror at the first failing file step, or
// out_of_memory, after releasing both files.
run_summary calculate(fileops& ops = system_fileops());

// The calculation run of the button: calculate, then close the main window.
void calculaterating(const std::function<void()>& close_main_window);

}  // namespace kvalmark
