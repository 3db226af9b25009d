#pragma once

#include <cstdint>

namespace kvalmark {

// Rating points one game brings a player of rating `own` against `opponent`,
// from the 1971 table of sixteen rating-difference bands; halved from 2200 up.
double winchange(std::int32_t own, std::int32_t opponent);
double drawchange(std::int32_t own, std::int32_t opponent);
double losschange(std::int32_t own, std::int32_t opponent);

// The same for a score in 32nds of a point (32 a win, 16 a draw, 0 a loss):
// a run takes the score from the result without branching on it, since
// results follow no pattern a processor could predict.
double scorechange(std::int32_t own, std::int32_t opponent, int score_32ths);

}  // namespace kvalmark
