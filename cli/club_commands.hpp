#pragma once

#include <functional>
#include <optional>

namespace kvalmark::cli {

// The commands over the club's files, when args[1] names one: their exit
// status (0 done, 1 refused, 2 a wrong command line); nothing otherwise.
// `calculation_run` is the run of the command without a command.
std::optional<int> run_club_command(int argc, char** args,
                                    const std::function<int()>& calculation_run);

}  // namespace kvalmark::cli
