#pragma once

// The stored layouts as the Win32 program reads them: tables that the build
// makes from the .ui files (ui/shared/layout_table.py). Lengths are pixels at
// 120 pixels per inch. Plain C++: the Linux build compiles the tables too.

#include <cstddef>
#include <span>
#include <utility>

namespace kvalmark::ui::stored {

enum class kind { label, picture, panel, tool_button, push_button, edit, combo_box, list_view };

// A panel's bevels: one raised line, or a lowered outer and a raised inner.
enum class frame { none, raised, sunken_box };

struct rect {
  int x, y, width, height;
};

struct font {
  const wchar_t* face = nullptr;  // nullptr: the window's font
  int height = 0;                 // character height
  bool bold = false;
};

struct colour {
  bool system_face = true;  // the system's button face, else the colour below
  unsigned char red = 0, green = 0, blue = 0;
};

// The edges of its parent a control keeps its distance to when the parent
// is resized: held by both of a pair, it grows with the parent.
struct anchors {
  bool left = true, top = true, right = false, bottom = false;
};

// A list view's column: its title and its width as stored.
struct column {
  const wchar_t* title = nullptr;
  int width = 0;
};

struct control {
  const char* name = nullptr;
  int id = 0;
  kind type = kind::label;
  int parent = -1;  // index of the panel it stands on, -1 for the client area
  rect box{};       // relative to its parent
  const wchar_t* text = nullptr;
  font face{};
  bool word_wrap = false;
  bool auto_size = false;  // grows to its text if the font needs more room
  bool takes_focus = false;
  bool is_default = false;
  frame bevel = frame::none;
  const char* picture = nullptr;  // bitmap resource
  const wchar_t* hint = nullptr;
  const wchar_t* accessible_name = nullptr;
  anchors anchor{};
  int tab_order = -1;  // its place among those Tab goes through, -1 for none
  // A label's: the index of the control it names, whose mnemonic its text
  // holds and whose name a screen reader reads from it; -1 for none.
  int buddy = -1;
  bool editable = false;  // a combo box that takes typing, else a list to pick from
  const column* first_column = nullptr;
  std::size_t column_count = 0;

  std::span<const column> columns() const { return {first_column, column_count}; }
};

struct window {
  const char* name = nullptr;
  const wchar_t* caption = nullptr;
  bool has_place = false;  // a place on the screen of its own, else centred
  int left = 0, top = 0;
  int client_width = 0, client_height = 0;
  font face{};
  colour fill{};
  const control* first_control = nullptr;
  std::size_t control_count = 0;
  int menu = 0;  // resource ids, 0 for none
  int keys = 0;

  std::span<const control> controls() const { return {first_control, control_count}; }
};

// One control of one window's layout, as the tables name it
// (stored::Kvalmark_control::Button1).
struct control_ref {
  const window* layout;
  std::size_t index;
};

// Where a control stands in a parent now `width` x `height` that was stored
// `stored_width` x `stored_height`: a held right or bottom edge keeps its
// stored distance to the parent's, so that a control held at both of a pair
// grows with the parent and one held at the far edge alone moves with it.
// `scaled` turns a stored length into one at the window's resolution.
struct anchored_box {
  int x, y, width, height;
};
template <typename Scale>
anchored_box anchored(rect box, anchors held, int stored_width, int stored_height, int width,
                      int height, Scale scaled) {
  auto along = [&](int start, int length, bool from_start, bool from_end, int stored_room,
                   int room) {
    const int gap = scaled(stored_room - start - length);
    if (from_start && from_end) return std::pair{scaled(start), room - gap - scaled(start)};
    if (from_end) return std::pair{room - gap - scaled(length), scaled(length)};
    return std::pair{scaled(start), scaled(length)};
  };
  const auto [x, w] = along(box.x, box.width, held.left, held.right, stored_width, width);
  const auto [y, h] = along(box.y, box.height, held.top, held.bottom, stored_height, height);
  return {x, y, w, h};
}

}  // namespace kvalmark::ui::stored
