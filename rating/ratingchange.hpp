#pragma once

#include <cstdint>

namespace kvalmark {

// Rating points one game brings a player of rating `own` against `opponent`,
// from the 1971 table of sixteen rating-difference bands; halved from 2200 up.
double winchange(std::int32_t own, std::int32_t opponent);
double drawchange(std::int32_t own, std::int32_t opponent);
double losschange(std::int32_t own, std::int32_t opponent);

}  // namespace kvalmark
