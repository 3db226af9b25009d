#pragma once

// What the window machinery's files share among themselves (form.cpp,
// layout.cpp, painting.cpp, report.cpp, modaldialog.cpp, application.cpp);
// the windows see windowlib.hpp alone.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "windowlib.hpp"

namespace kvalmark::ui::parts {

inline constexpr const wchar_t* form_class = L"KvalmarkForm";
inline constexpr const wchar_t* panel_class = L"KvalmarkPanel";
inline constexpr COLORREF label_text = RGB(0, 0, 0);

inline HINSTANCE instance() { return GetModuleHandleW(nullptr); }
inline HBRUSH button_face() { return GetSysColorBrush(COLOR_BTNFACE); }

std::wstring widened(std::string_view text);
std::wstring window_text(HWND window);
std::string utf8(std::wstring_view text);

// A device context for measuring text in `font`, released at scope end.
class measuring_dc {
 public:
  explicit measuring_dc(HWND window, HFONT font) : window_(window), dc_(GetDC(window)) {
    old_ = SelectObject(dc_, font);
  }
  ~measuring_dc() {
    SelectObject(dc_, old_);
    ReleaseDC(window_, dc_);
  }
  measuring_dc(const measuring_dc&) = delete;
  measuring_dc& operator=(const measuring_dc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ old_;
};

// Gives the focus back, at scope end, to the control that had it: a window
// disabled for a modal one loses its focus.
class focus_keeper {
 public:
  focus_keeper() : control_(GetFocus()) {}
  ~focus_keeper() {
    if (control_ != nullptr && IsWindow(control_)) SetFocus(control_);
  }
  focus_keeper(const focus_keeper&) = delete;
  focus_keeper& operator=(const focus_keeper&) = delete;

 private:
  HWND control_;
};

// The largest font of `face` whose characters are at most `height` high.
gdi_object<HFONT> font_of_character_height(HWND window, const wchar_t* face, int height, bool bold);

// `text` broken between words so that each line's words fit `width`; the
// blank at a break is not drawn, so it needs no room.
std::vector<std::wstring_view> wrapped_lines(HDC dc, std::wstring_view text, int width);
int line_height(HDC dc);

// Draws a panel and hands its controls' notices to the form that holds it.
LRESULT CALLBACK panel_procedure(HWND panel, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace kvalmark::ui::parts
