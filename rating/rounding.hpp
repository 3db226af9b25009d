#pragma once

#include <cmath>
#include <cstdint>

namespace kvalmark {

// To the nearest integer, halves to the even neighbour. Rating changes are
// multiples of 0.5 well inside 2^53, so every step here is exact.
inline std::int64_t round_half_even(double value) {
  const double nearest = std::round(value);  // halves away from zero
  if (std::fabs(value - std::trunc(value)) == 0.5) {
    return static_cast<std::int64_t>(2.0 * std::round(value / 2.0));
  }
  return static_cast<std::int64_t>(nearest);
}

}  // namespace kvalmark
