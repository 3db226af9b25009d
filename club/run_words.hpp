#pragma once

#include <string>

#include "calculation.hpp"
#include "ioerror.hpp"

namespace kvalmark::club {

// A failed run's message with the system's own words where the code has no
// text of its own, or words of the run's where those would mislead, and the
// full stop the window program's box adds too.
std::string run_error_text(const ioerror& error, const run_summary& summary);

}  // namespace kvalmark::club
