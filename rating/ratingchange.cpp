/*
 * Each result is one call to scorechange with its score fixed.
 */
#include "ratingchange.hpp"

namespace kvalmark {

double winchange(std::int32_t own, std::int32_t opponent) { return scorechange(own, opponent, 32); }
double drawchange(std::int32_t own, std::int32_t opponent) {
  // Equal ratings give band 0, so 16 - 16 = 0.
  return scorechange(own, opponent, 16);
}
double losschange(std::int32_t own, std::int32_t opponent) { return scorechange(own, opponent, 0); }

}  // namespace kvalmark
