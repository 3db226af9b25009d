#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace kvalmark::cli {

// The commands over the club's files, when args[1] names one: their exit
// status (0 done, 1 refused, 2 a wrong command line); nothing otherwise.
// `exact` tells for each argument whether it holds the letters as typed (a
// code page may lack some); `calculation_run` is the run without a command.
std::optional<int> run_club_command(int argc, char** args, const std::vector<bool>& exact,
                                    const std::function<int()>& calculation_run);

}  // namespace kvalmark::cli
