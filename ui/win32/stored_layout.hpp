#pragma once

// The stored layouts as the Win32 program reads them: tables that the build
// makes from the .ui files (ui/shared/layout_table.py). Lengths are pixels at
// 120 pixels per inch.

#include <cstddef>
#include <span>

namespace kvalmark::ui::stored {

enum class kind { label, picture, panel, tool_button, push_button };

// A panel's bevels: one raised line, or a lowered outer and a raised inner.
enum class frame { none, raised, sunken_box };

struct rect {
  int x, y, width, height;
};

struct font {
  const wchar_t* face;  // nullptr: the window's font
  int height;           // character height
  bool bold;
};

struct colour {
  bool system_face;  // the system's button face, else the colour below
  unsigned char red, green, blue;
};

struct control {
  const char* name;
  int id;
  kind type;
  int parent;  // index of the panel it stands on, -1 for the client area
  rect box;    // relative to its parent
  const wchar_t* text;
  font face;
  bool word_wrap;
  bool auto_size;  // grows to its text if the font needs more room
  bool takes_focus;
  bool is_default;
  frame bevel;
  const char* picture;  // bitmap resource
  const wchar_t* hint;
  const wchar_t* accessible_name;
};

struct window {
  const char* name;
  const wchar_t* caption;
  bool has_place;  // a place on the screen of its own, else centred
  int left, top;
  int client_width, client_height;
  font face;
  colour fill;
  const control* first_control;
  std::size_t control_count;
  int menu;  // resource ids, 0 for none
  int keys;

  std::span<const control> controls() const { return {first_control, control_count}; }
};

}  // namespace kvalmark::ui::stored
