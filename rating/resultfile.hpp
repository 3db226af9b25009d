#pragma once

#include <cstdint>

#include "text_writer.hpp"

namespace kvalmark {

// The result file's four header lines, checked after each step.
void writeheader(text_writer& file);
// The line of player-table entry `number`, then a check.
void writeplayer(text_writer& file, std::int32_t number);
// The lines of entries 1 to count in table order, each as writeplayer
// writes it, straight from the table.
void writeplayers(text_writer& file, std::int32_t count);

}  // namespace kvalmark
