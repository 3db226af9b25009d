// How a form's own controls are drawn: panels, labels that wrap, pictures
// and tool buttons, in the colours of what they stand on.
#include <string_view>

#include "windowlib_parts.hpp"

namespace kvalmark::ui {
namespace {

using namespace parts;

// A memory device context holding `bitmap`, released at scope end.
class bitmap_dc {
 public:
  bitmap_dc(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
    old_ = SelectObject(dc_, bitmap);
  }
  ~bitmap_dc() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  bitmap_dc(const bitmap_dc&) = delete;
  bitmap_dc& operator=(const bitmap_dc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

SIZE bitmap_size(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

}  // namespace

// `text` broken between words so that each line's words fit `width`; the
// blank at a break is not drawn, so it needs no room.
std::vector<std::wstring_view> parts::wrapped_lines(HDC dc, std::wstring_view text, int width) {
  std::vector<std::wstring_view> lines;
  auto fits = [dc, width](std::wstring_view line) {
    SIZE size{};
    GetTextExtentPoint32W(dc, line.data(), int(line.size()), &size);
    return size.cx <= width;
  };
  while (!text.empty()) {
    size_t end = text.find(L' ');
    if (end == std::wstring_view::npos) end = text.size();
    // Whole words while they fit; a word longer than the line stands alone.
    for (size_t next = end; next < text.size();) {
      size_t after = text.find(L' ', next + 1);
      if (after == std::wstring_view::npos) after = text.size();
      if (!fits(text.substr(0, after))) break;
      end = next = after;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
  }
  return lines;
}

int parts::line_height(HDC dc) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

LRESULT CALLBACK parts::panel_procedure(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_NOTIFY:
      // The form that holds the panel answers for the controls on it.
      return SendMessageW(GetAncestor(panel, GA_ROOT), message, wparam, lparam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(panel, &paint);
      RECT area;
      GetClientRect(panel, &area);
      FillRect(dc, &area, button_face());
      const auto bevel = static_cast<stored::frame>(GetWindowLongPtrW(panel, GWLP_USERDATA));
      if (bevel == stored::frame::raised) DrawEdge(dc, &area, BDR_RAISEDOUTER, BF_RECT);
      if (bevel == stored::frame::sunken_box) {
        DrawEdge(dc, &area, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
      }
      EndPaint(panel, &paint);
      return 0;
    }
  }
  return DefWindowProcW(panel, message, wparam, lparam);
}

LRESULT form::colour_label(HDC dc, HWND label) {
  // A label fills its box with the colour of what it stands on.
  const stored::control* c = stored_control(label);
  const bool on_panel = c != nullptr && c->parent >= 0;
  HBRUSH behind = !on_panel && fill_.get() != nullptr ? fill_.get() : button_face();
  LOGBRUSH colour{};
  GetObjectW(behind, sizeof colour, &colour);
  SetTextColor(dc, label_text);
  SetBkColor(dc, colour.lbColor);
  return reinterpret_cast<LRESULT>(behind);
}

void form::draw(const DRAWITEMSTRUCT& item) {
  const stored::control* c = stored_control(item.hwndItem);
  if (c == nullptr) return;
  HBITMAP picture = pictures_[size_t(c - layout_.controls().data())].get();
  RECT box = item.rcItem;
  if (c->type == stored::kind::label) {
    const bool on_panel = c->parent >= 0;
    FillRect(item.hDC, &box, !on_panel && fill_.get() != nullptr ? fill_.get() : button_face());
    SetTextColor(item.hDC, label_text);
    SetBkMode(item.hDC, TRANSPARENT);
    const HGDIOBJ old = SelectObject(item.hDC, font_of(*c));
    const int step = line_height(item.hDC);
    int top = 0;
    // The window's text: a label the program fills has none stored.
    const std::wstring text = window_text(item.hwndItem);
    for (std::wstring_view line : wrapped_lines(item.hDC, text, box.right)) {
      TextOutW(item.hDC, 0, top, line.data(), int(line.size()));
      top += step;
    }
    SelectObject(item.hDC, old);
    return;
  }
  if (c->type == stored::kind::picture) {
    // Drawn from the box's top-left corner, each of its pixels a whole number
    // of the screen's; the box's colour shows wherever it does not reach.
    FillRect(item.hDC, &box, fill_.get() != nullptr ? fill_.get() : button_face());
    if (picture == nullptr) return;
    const SIZE size = bitmap_size(picture);
    const bitmap_dc source(item.hDC, picture);
    SetStretchBltMode(item.hDC, COLORONCOLOR);
    StretchBlt(item.hDC, 0, 0, size.cx * picture_.factor, size.cy * picture_.factor, source.get(),
               0, 0, size.cx, size.cy, SRCCOPY);
    return;
  }
  // The tool button: a push button's frame around its picture, which holds
  // the normal and the disabled look side by side; its bottom-left colour is
  // transparent.
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(item.hDC, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  if (picture == nullptr) return;
  const SIZE both = bitmap_size(picture);
  const int side = both.cy;
  const bitmap_dc source(item.hDC, picture);
  const COLORREF transparent = GetPixel(source.get(), 0, side - 1);
  const int shown = side * picture_.factor;
  const int shift = pressed ? 1 : 0;
  const int index = (item.itemState & ODS_DISABLED) != 0 ? 1 : 0;
  GdiTransparentBlt(item.hDC, (box.right - shown) / 2 + shift, (box.bottom - shown) / 2 + shift,
                    shown, shown, source.get(), index * side, 0, side, side, transparent);
}

}  // namespace kvalmark::ui
