#pragma once

// Which drawing of a window's picture a resolution shows. The logo and the
// exit door are pixel art, drawn for 120 ppi and anew for 96 and 144
// (ui/shared/draw_pictures.py): enlarged by a factor that is not whole, their
// lines would come out in two widths. A resolution shows the largest whole
// multiple of a drawing that fits the picture's box there, which is one no
// larger than the resolution itself; below them all the smallest drawing.

namespace kvalmark::ui {

struct picture_drawing {
  int dpi;     // the resolution it was drawn for: 96, 120 or 144
  int factor;  // the whole number of screen pixels a pixel of it takes
};

inline constexpr int picture_drawing_dpis[] = {96, 120, 144};

inline picture_drawing picture_drawing_for(int dpi) {
  picture_drawing best{picture_drawing_dpis[0], 1};
  for (int factor = 1; factor * picture_drawing_dpis[0] <= dpi; ++factor) {
    for (int drawn : picture_drawing_dpis) {
      if (drawn * factor <= dpi && drawn * factor > best.dpi * best.factor) best = {drawn, factor};
    }
  }
  return best;
}

}  // namespace kvalmark::ui
