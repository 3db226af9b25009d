#pragma once

// How every window program turns a stored layout into one on the screen.
// Layouts are stored in pixels at 120 pixels per inch.

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kvalmark::ui {

inline constexpr int layout_dpi = 120;

// A stored length at `dpi`, to the nearest whole pixel.
inline int scaled_length(int stored, int dpi) {
  return static_cast<int>(std::lround(stored * static_cast<double>(dpi) / layout_dpi));
}

// A font's stored character height at `factor`, in whole pixels: rounded
// down, since a font rounded up would need more room than its box has.
inline int font_pixel_height(int stored_height, double factor) {
  // The margin keeps a product such as 15 * 0.8 from falling just below 12.
  return std::max(1, static_cast<int>(std::floor(stored_height * factor + 1e-6)));
}

// "tooltip|status text": the part before the first "|" is the tooltip.
template <typename Char>
std::basic_string_view<Char> hint_tooltip(std::basic_string_view<Char> hint) {
  return hint.substr(0, hint.find(Char('|')));
}

}  // namespace kvalmark::ui
