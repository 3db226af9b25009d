// A form's layout at its window's resolution: fonts, pictures, places and
// sizes, anchors and the tab order, and a move to a monitor of another
// resolution.
#include "windowlib_parts.hpp"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "layout_rules.hpp"

namespace kvalmark::ui {
namespace {

using namespace parts;

gdi_object<HFONT> font_of_height(const wchar_t* face, int em, bool bold) {
  return gdi_object<HFONT>(CreateFontW(
      -em, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face));
}

int character_height(HWND window, HFONT font) {
  const measuring_dc dc(window, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  return metrics.tmHeight - metrics.tmInternalLeading;
}

}  // namespace

// The largest font of `face` whose characters are at most `height` high. A
// font asked for by its character height may come out a pixel short, as a
// face rounds its ascent and descent each on its own.
gdi_object<HFONT> parts::font_of_character_height(HWND window, const wchar_t* face, int height,
                                                  bool bold) {
  gdi_object<HFONT> font = font_of_height(face, height, bold);
  if (character_height(window, font.get()) < height) {
    gdi_object<HFONT> larger = font_of_height(face, height + 1, bold);
    if (character_height(window, larger.get()) <= height) return larger;
  }
  return font;
}

int form::scaled(int stored) const { return scaled_length(stored, dpi_); }

void form::order_tabs() {
  // Tab goes through a parent's controls in their order on the screen's stack.
  std::vector<size_t> stops;
  const auto controls = layout_.controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].tab_order >= 0) stops.push_back(i);
  }
  std::sort(stops.begin(), stops.end(),
            [&](size_t a, size_t b) { return controls[a].tab_order < controls[b].tab_order; });
  HWND before = HWND_TOP;
  for (size_t i : stops) {
    SetWindowPos(controls_[i], before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    before = controls_[i];
  }
  // A label stands just before the control it names: its mnemonic moves the
  // focus to the next stop after it, and a screen reader names an edit or
  // combo box by the label before it.
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].buddy < 0) continue;
    HWND named = controls_[size_t(controls[i].buddy)];
    HWND above = GetWindow(named, GW_HWNDPREV);
    if (above == controls_[i]) continue;
    SetWindowPos(controls_[i], above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void form::follow_anchors() {
  bool moved = false;
  const auto controls = layout_.controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const stored::control& c = controls[i];
    if (!c.anchor.right && !c.anchor.bottom) continue;
    HWND parent = GetParent(controls_[i]);
    RECT area;
    GetClientRect(parent, &area);
    const stored::rect within =
        c.parent < 0 ? stored::rect{0, 0, layout_.client_width, layout_.client_height}
                     : controls[size_t(c.parent)].box;
    const stored::anchored_box box =
        stored::anchored(c.box, c.anchor, within.width, within.height, area.right, area.bottom,
                         [this](int length) { return scaled(length); });
    place(i, {box.x, box.y, box.width, box.height});
    moved = true;
  }
  // The client area's fill is painted over the controls it holds: painted
  // anew after it, the moved ones and those they uncovered show again.
  if (moved) RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void form::place(size_t index, const stored::rect& box) {
  HWND control = controls_[index];
  if (layout_.controls()[index].type != stored::kind::combo_box) {
    SetWindowPos(control, nullptr, box.x, box.y, box.width, box.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // A combo box's height is that of its list dropped down; its closed box,
  // which the layout stores, is its selection field within its frame.
  constexpr int listed = 8;
  SetWindowPos(control, nullptr, box.x, box.y, box.width, box.height * (1 + listed),
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame round the field is the system's: measured once the field has
  // a height of its own, which makes the combo box close to field and frame.
  auto closed_height = [control] {
    RECT closed;
    GetWindowRect(control, &closed);
    return int(closed.bottom - closed.top);
  };
  const auto field = int(SendMessageW(control, CB_GETITEMHEIGHT, WPARAM(-1), 0));
  SendMessageW(control, CB_SETITEMHEIGHT, WPARAM(-1), field);
  const int frame = closed_height() - field;
  SendMessageW(control, CB_SETITEMHEIGHT, WPARAM(-1), std::max(1, box.height - frame));
}

void form::make_fonts() {
  const double factor = double(dpi_) / layout_dpi;
  auto make = [this, factor](const stored::font& f) {
    if (f.face == nullptr) return gdi_object<HFONT>();
    return font_of_character_height(window_, face_on_this_system(f.face),
                                    font_pixel_height(f.height, factor), f.bold);
  };
  window_font_ = make(layout_.face);
  fonts_.clear();
  for (const stored::control& c : layout_.controls()) fonts_.push_back(make(c.face));
}

// The pictures as drawn for the resolution nearest below dpi_: the stored
// name for 120 ppi, with "_96" or "_144" for the others.
void form::load_pictures() {
  picture_ = picture_drawing_for(dpi_);
  pictures_.clear();
  for (const stored::control& c : layout_.controls()) {
    std::string name = c.picture != nullptr ? c.picture : "";
    if (!name.empty() && picture_.dpi != layout_dpi) name += "_" + std::to_string(picture_.dpi);
    pictures_.emplace_back(
        name.empty() ? nullptr
                     : static_cast<HBITMAP>(LoadImageA(instance(), name.c_str(), IMAGE_BITMAP, 0, 0,
                                                       LR_CREATEDIBSECTION)));
  }
}

void form::lay_out() {
  make_fonts();
  load_pictures();
  const auto controls = layout_.controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const stored::control& c = controls[i];
    HFONT font = font_of(c);
    int width = scaled(c.box.width);
    if (c.auto_size && c.type == stored::kind::label && font != nullptr) {
      // A label that sizes itself to its text must not lose the text's end to rounding.
      const measuring_dc dc(controls_[i], font);
      SIZE text{};
      GetTextExtentPoint32W(dc.get(), c.text, int(std::wcslen(c.text)), &text);
      width = std::max(width, int(text.cx));
    }
    // The font first: a combo box's field takes its height from it.
    if (font != nullptr) SendMessageW(controls_[i], WM_SETFONT, WPARAM(font), FALSE);
    place(i, {scaled(c.box.x), scaled(c.box.y), width, scaled(c.box.height)});
    for (const stored::column& column : c.columns()) {
      SendMessageW(controls_[i], LVM_SETCOLUMNWIDTH, WPARAM(&column - c.columns().data()),
                   scaled(column.width));
    }
  }
  follow_anchors();
  InvalidateRect(window_, nullptr, TRUE);
}

SIZE form::client_size() const {
  return {scaled(layout_.client_width), scaled(layout_.client_height)};
}

SIZE form::fit_to_client() {
  const SIZE client = client_size();
  RECT outer{0, 0, client.cx, client.cy};
  AdjustWindowRectExForDpi(&outer, DWORD(GetWindowLongPtrW(window_, GWL_STYLE)),
                           GetMenu(window_) != nullptr,
                           DWORD(GetWindowLongPtrW(window_, GWL_EXSTYLE)), UINT(dpi_));
  const SIZE size{outer.right - outer.left, outer.bottom - outer.top};
  SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return size;
}

void form::change_resolution(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  lay_out();
  report_if_asked();
}

HFONT form::font_of(const stored::control& c) const {
  const HFONT own = fonts_[size_t(&c - layout_.controls().data())].get();
  return own != nullptr ? own : window_font_.get();
}

}  // namespace kvalmark::ui
