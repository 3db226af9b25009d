/*
 * Builds windows from stored layout tables and handles their messages. A form's constructor
 * creates the window, reads its resolution, then creates the controls and lays them out; the
 * window procedure finds the form through the window's user data and passes messages to
 * on_message. Handles, fonts and pictures sit in vectors parallel to the layout's controls, so one
 * index serves them all. A change of resolution rebuilds the fonts and pictures and places the
 * controls anew. Modal dialogs add a nested message loop inside the one that serves the main
 * window.
 */
#include "windowlib.hpp"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "application_title.hpp"
#include "layout_rules.hpp"
#include "resources.h"

namespace kvalmark::ui {
namespace {

constexpr const wchar_t* form_class = L"KvalmarkForm";
constexpr const wchar_t* panel_class = L"KvalmarkPanel";
constexpr COLORREF label_text = RGB(0, 0, 0);

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// Converts from the process's ANSI code page, with one call to learn the length and one to fill
// the string. Empty text returns early because MultiByteToWideChar fails on a length of zero.
std::wstring widened(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), size, nullptr,
                      nullptr);
  return narrow;
}

// A device context for measuring text in `font`, released at scope end.
class measuring_dc {
 public:
  explicit measuring_dc(HWND window, HFONT font) : window_(window), dc_(GetDC(window)) {
    old_ = SelectObject(dc_, font);
  }
  ~measuring_dc() {
    // The old font goes back first, since a font must not be deleted while a device context still
    // has it selected, and its owner may delete it next.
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

// A memory device context holding `bitmap`, released at scope end.
class bitmap_dc {
 public:
  // old_ keeps the context's initial bitmap for the destructor to put back. A bitmap can be
  // selected into one context at a time, so two of these must not hold the same picture.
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

HBRUSH button_face() { return GetSysColorBrush(COLOR_BTNFACE); }

gdi_object<HFONT> font_of_height(const wchar_t* face, int em, bool bold) {
  // The negative height asks for the character height, without internal leading; a positive one
  // would be taken as the height of the whole cell.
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

// The largest font of `face` whose characters are at most `height` high. A
// font asked for by its character height may come out a pixel short, as a
// face rounds its ascent and descent each on its own.
gdi_object<HFONT> font_of_character_height(HWND window, const wchar_t* face, int height,
                                           bool bold) {
  gdi_object<HFONT> font = font_of_height(face, height, bold);
  // Asked for 16, a font may measure 15; then one asked for at 17 is tried, and taken if it
  // measures 16 or less. Otherwise the first font stands.
  if (character_height(window, font.get()) < height) {
    gdi_object<HFONT> larger = font_of_height(face, height + 1, bold);
    if (character_height(window, larger.get()) <= height) return larger;
  }
  return font;
}

// `text` broken between words so that each line's words fit `width`; the
// blank at a break is not drawn, so it needs no room.
std::vector<std::wstring_view> wrapped_lines(HDC dc, std::wstring_view text, int width) {
  // The lines are views into the caller's text, which must outlive them.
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
      // With "one two three" and room for "one two", end moves from 3 to 7; the full 13 characters
      // do not fit, so "one two" is the line and "three" the next.
      size_t after = text.find(L' ', next + 1);
      if (after == std::wstring_view::npos) after = text.size();
      if (!fits(text.substr(0, after))) break;
      end = next = after;
    }
    lines.push_back(text.substr(0, end));
    // Each turn removes at least one character, from the line or from the blanks after it, so the
    // outer loop ends. A run of blanks at a break is dropped whole.
    text.remove_prefix(end);
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
  }
  return lines;
}

int line_height(HDC dc) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

// Draws a panel and relays what its children send. Controls notify their direct parent, so without
// the relay a click on a panel's button would not reach on_command, and owner-drawn controls there
// would stay unpainted.
LRESULT CALLBACK panel_procedure(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_NOTIFY:
      // The form that holds the panel answers for the controls on it.
      return SendMessageW(GetAncestor(panel, GA_ROOT), message, wparam, lparam);
    // Reports the erasing as done, because WM_PAINT fills the whole area; erasing first would only
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(panel, &paint);
      RECT area;
      GetClientRect(panel, &area);
      FillRect(dc, &area, button_face());
      // create_controls stores the bevel here once the window exists; until then the value is 0,
      // which is frame::none.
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

void register_classes(WNDPROC form_procedure) {
  // The static's initialiser runs once in the process, at the first form, as a class name cannot
  // be registered twice. Later calls do nothing.
  static const bool registered = [form_procedure] {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.style = CS_DBLCLKS;
    form.lpfnWndProc = form_procedure;
    form.hInstance = instance();
    form.hIcon = LoadIconW(instance(), L"MAINICON");
    form.hIconSm = static_cast<HICON>(LoadImageW(instance(), L"MAINICON", IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.lpszClassName = form_class;
    RegisterClassExW(&form);

    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    // Its bevel follows its edges: a panel that grows is painted whole.
    panel.style = CS_HREDRAW | CS_VREDRAW;
    panel.lpfnWndProc = panel_procedure;
    panel.hInstance = instance();
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panel.lpszClassName = panel_class;
    RegisterClassExW(&panel);
    return true;
  }();
  (void)registered;
}

bool installed(const wchar_t* face) {
  // Enumerates the fonts of this name in whatever character set. The copy stops at 31 characters,
  // and the zeroed structure supplies the terminator.
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        // Returning 0 stops the enumeration, as one match is enough.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// Gives the focus back, at scope end, to the control that had it: a window
// disabled for a modal one loses its focus.
class focus_keeper {
 public:
  // GetFocus sees the calling thread's windows only: with the focus in another program it gives
  // null, and the destructor then restores nothing.
  focus_keeper() : control_(GetFocus()) {}
  ~focus_keeper() {
    if (control_ != nullptr && IsWindow(control_)) SetFocus(control_);
  }
  focus_keeper(const focus_keeper&) = delete;
  focus_keeper& operator=(const focus_keeper&) = delete;

 private:
  HWND control_;
};

// face_on_this_system and carried_font both test the first name with installed(), so the second
// name is used under the same condition as the carried font is loaded.
constexpr const wchar_t* often_missing = L"Goudy Old Style";
constexpr const wchar_t* carried_face = L"Goudy Bookletter 1911";

}  // namespace

std::wstring application_title() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    // A result as long as the buffer means the path was cut off, so the buffer doubles, from 260
    // to 520 and on, and the call is repeated. A failure returns 0 and leaves an empty path.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::wstring title(application_title_part<wchar_t>(path));
  // The first character keeps its case: "KVALMARK" becomes "Kvalmark". With one character or none
  // there is nothing to lower.
  if (title.size() > 1) CharLowerBuffW(title.data() + 1, DWORD(title.size() - 1));
  return title;
}

void show_error_box(HWND owner, std::string_view message) {
  const focus_keeper focus;
  const std::wstring text = widened(message) + L'.';
  MessageBoxW(owner, text.c_str(), application_title().c_str(), MB_ICONSTOP | MB_OK);
}

const wchar_t* face_on_this_system(const wchar_t* stored) {
  if (std::wcscmp(stored, often_missing) == 0 && !installed(often_missing)) return carried_face;
  return stored;
}

// Makes the font available to this process alone. The object has to exist before the first form
// chooses its fonts and outlive the forms; wWinMain ensures both by declaring it ahead of the
// windows.
carried_font::carried_font() {
  if (installed(often_missing)) return;
  HRSRC found = FindResourceW(instance(), MAKEINTRESOURCEW(KV_CARRIED_FONT), RT_RCDATA);
  HGLOBAL data = found != nullptr ? LoadResource(instance(), found) : nullptr;
  if (data == nullptr) return;
  DWORD faces = 0;
  font_ =
      AddFontMemResourceEx(LockResource(data), SizeofResource(instance(), found), nullptr, &faces);
}

carried_font::~carried_font() {
  if (font_ != nullptr) RemoveFontMemResourceEx(font_);
}

// The order of steps matters. The classes must exist before the window; WM_NCCREATE, sent within
// CreateWindowExW, sets window_; GetDpiForWindow needs that handle, and create_controls needs dpi_
// for its lengths. Until the constructor ends, messages reach form's own on_message, not an
// override.
form::form(const stored::window& layout, HWND owner, DWORD style, DWORD extended_style)
    : layout_(layout) {
  register_classes(procedure);
  // With the system's colour fill_ stays empty, and the painting code takes button_face() wherever
  // it finds no brush there.
  if (!layout_.fill.system_face) {
    fill_ = gdi_object<HBRUSH>(
        CreateSolidBrush(RGB(layout_.fill.red, layout_.fill.green, layout_.fill.blue)));
  }
  HMENU menu = layout_.menu != 0 ? LoadMenuW(instance(), MAKEINTRESOURCEW(layout_.menu)) : nullptr;
  const int left = layout_.has_place ? layout_.left : CW_USEDEFAULT;
  const int top = layout_.has_place ? layout_.top : CW_USEDEFAULT;
  // The size is provisional, because the right one depends on the resolution where the window
  // lands; fit_to_client works it out from dpi_. The last argument carries the form to
  // WM_NCCREATE.
  CreateWindowExW(extended_style, form_class, layout_.caption, style, left, top, 100, 100, owner,
                  menu, instance(), this);
  dpi_ = int(GetDpiForWindow(window_));
  create_controls();
}

form::~form() {
  // WM_NCDESTROY clears window_, so a window that Windows has already destroyed, for instance
  // along with its owner, is not destroyed again.
  if (window_ != nullptr) DestroyWindow(window_);
}

HWND form::control(stored::control_ref ref) const {
  // A control of another window's layout is a slip no handle can mend.
  if (ref.layout != &layout_) throw std::logic_error("a control of another window");
  return controls_.at(ref.index);
}

int form::scaled(int stored) const { return scaled_length(stored, dpi_); }

// Entry point for the messages of all forms. WM_NCCREATE brings the form as its creation
// parameter, and from then on the user data leads to it; a message that arrives earlier gets the
// default treatment.
LRESULT CALLBACK form::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<form*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  // The last message a window receives. The link is cut on both sides, so nothing reaches the form
  // through a dead window and the destructor finds nothing to destroy.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->on_message(message, wparam, lparam);
}

LRESULT form::default_message(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT form::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // lparam is 0 for menu items and short cuts; for a control it is the handle, with the notice
    // in wparam's high word.
    case WM_COMMAND:
      // Menu items, short cuts and button clicks; other notices are not ours.
      if (lparam == 0 || HIWORD(wparam) == BN_CLICKED) on_command(LOWORD(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return colour_label(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_CTLCOLORBTN: {
      const stored::control* c = stored_control(reinterpret_cast<HWND>(lparam));
      return reinterpret_cast<LRESULT>(c != nullptr && c->parent >= 0 ? button_face()
                                       : fill_.get() != nullptr       ? fill_.get()
                                                                      : button_face());
    }
    case WM_DRAWITEM: draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)); return TRUE;
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(window_, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area,
               fill_.get() != nullptr ? fill_.get() : button_face());
      return 1;
    }
    // Windows sends the new resolution in wparam and, through lparam, a window rectangle that
    // suits it.
    case WM_DPICHANGED:
      change_resolution(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SIZE: follow_anchors(); break;
    case WM_SHOWWINDOW:
      if (wparam) report_if_asked();
      break;
  }
  return default_message(message, wparam, lparam);
}

// The layout must list a panel before the controls on it, since a parent's handle is read from
// controls_ while that vector grows. Controls start without a size; order_tabs and lay_out, which
// need the complete vector, then give them their order, fonts and places.
void form::create_controls() {
  for (const stored::control& c : layout_.controls()) {
    HWND parent = c.parent < 0 ? window_ : controls_[size_t(c.parent)];
    const wchar_t* window_class = L"STATIC";
    // A picture or tool button without text carries its accessible name as window text, where a
    // screen reader finds it; draw does not show it.
    const wchar_t* text = c.text != nullptr ? c.text : c.accessible_name;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD extended = 0;
    switch (c.type) {
      case stored::kind::label:
        // Wrapped labels draw themselves (see wrapped_lines).
        style |= SS_NOPREFIX | (c.word_wrap ? SS_OWNERDRAW : SS_LEFTNOWORDWRAP);
        break;
      case stored::kind::picture: style |= SS_OWNERDRAW; break;
      case stored::kind::panel:
        window_class = panel_class;
        // Lets Tab descend into the panel; without it the dialog keys would pass over the controls
        // inside.
        extended = WS_EX_CONTROLPARENT;
        break;
      case stored::kind::tool_button:
        window_class = L"BUTTON";
        style |= BS_OWNERDRAW;
        break;
      case stored::kind::push_button:
        window_class = L"BUTTON";
        style |= WS_TABSTOP | (c.is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
      case stored::kind::edit:
        window_class = WC_EDITW;
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        extended = WS_EX_CLIENTEDGE;
        break;
      case stored::kind::combo_box:
        window_class = WC_COMBOBOXW;
        style |= WS_TABSTOP | WS_VSCROLL | (c.editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
        break;
      case stored::kind::list_view:
        window_class = WC_LISTVIEWW;
        style |= WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
        extended = WS_EX_CLIENTEDGE;
        break;
    }
    // For a child window the menu argument is its id, the number that WM_COMMAND later brings to
    // on_command.
    HWND made = CreateWindowExW(extended, window_class, text, style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(INT_PTR(c.id)), instance(), nullptr);
    if (c.type == stored::kind::panel) {
      SetWindowLongPtrW(made, GWLP_USERDATA, static_cast<LONG_PTR>(c.bevel));
    }
    if (c.type == stored::kind::list_view) add_columns(made, c);
    // One handle for each control, in the table's order: the lookups between handle and stored
    // control rest on this.
    controls_.push_back(made);
    if (c.hint != nullptr) add_tooltip(made, c.hint);
  }
  order_tabs();
  lay_out();
}

void form::add_columns(HWND list, const stored::control& c) {
  // The first value is a mask, so other extended styles are left alone.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (const stored::column& column : c.columns()) {
    std::wstring title = column.title != nullptr ? column.title : L"";
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT | LVCF_WIDTH;
    item.pszText = title.data();
    item.cx = scaled(column.width);
    const auto at = WPARAM(&column - c.columns().data());
    SendMessageW(list, LVM_INSERTCOLUMNW, at, reinterpret_cast<LPARAM>(&item));
  }
}

// Sorts the indices of the controls that have a tab order, then puts each window just behind the
// one before. Orders 2, 0, -1, 1 at indices 0 to 3 give the stops 1, 3, 0; index 2 is not moved.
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
}

// Works from the stored boxes and the parent's present size, not from where the controls now are,
// so rounding does not add up over many resizes. Controls anchored to neither right nor bottom are
// left alone.
void form::follow_anchors() {
  const auto controls = layout_.controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const stored::control& c = controls[i];
    if (!c.anchor.right && !c.anchor.bottom) continue;
    HWND parent = GetParent(controls_[i]);
    RECT area;
    // A panel comes before its children in the table, so an anchored panel already has its new
    // size when they are measured against it.
    GetClientRect(parent, &area);
    const stored::rect within = c.parent < 0 ? stored::rect{0, 0, layout_.client_width,
                                                            layout_.client_height}
                                             : controls[size_t(c.parent)].box;
    const stored::anchored_box box =
        stored::anchored(c.box, c.anchor, within.width, within.height, area.right, area.bottom,
                         [this](int length) { return scaled(length); });
    SetWindowPos(controls_[i], nullptr, box.x, box.y, box.width, box.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void form::add_tooltip(HWND control, const wchar_t* hint) {
  // One tooltip window serves the whole form. It is made at the first hint and, being owned by
  // window_, is destroyed with it.
  if (tooltip_ == nullptr) {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, instance(), nullptr);
  }
  std::wstring tip(hint_tooltip<wchar_t>(hint));
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND marks uId as a window handle, and TTF_SUBCLASS lets the tooltip watch the
  // control's mouse messages itself, so the form need not relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = tip.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Adds an entry for each control, empty where no face is stored, so that font_of can index by
// position and fall back to window_font_. At 144 pixels per inch the factor is 1.2.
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
    // With picture_.dpi at 96, a stored "save" is loaded as "save_96"; at 120 the name stays as it
    // is.
    if (!name.empty() && picture_.dpi != layout_dpi) name += "_" + std::to_string(picture_.dpi);
    pictures_.emplace_back(
        name.empty() ? nullptr
                     : static_cast<HBITMAP>(LoadImageA(instance(), name.c_str(), IMAGE_BITMAP, 0, 0,
                                                       LR_CREATEDIBSECTION)));
  }
}

// Serves both creation and a change of resolution. Fonts come first, because self-sizing labels
// are measured in them; follow_anchors comes last, because it replaces the stored places of
// anchored controls with ones that fit the parent's present size.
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
      // A scaled box of 80 with text 83 wide becomes 83; shorter text leaves it at 80.
      width = std::max(width, int(text.cx));
    }
    SetWindowPos(controls_[i], nullptr, scaled(c.box.x), scaled(c.box.y), width,
                 scaled(c.box.height), SWP_NOZORDER | SWP_NOACTIVATE);
    if (font != nullptr) SendMessageW(controls_[i], WM_SETFONT, WPARAM(font), FALSE);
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
  // A window is sized by its outer edge, so frame, caption and menu are added round the client
  // area. Left and top come out negative: -8 and 808 round a client 800 wide give 816.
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
  // Set before the window is resized, because SetWindowPos sends WM_SIZE at once and
  // follow_anchors then scales by dpi_.
  dpi_ = dpi;
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  lay_out();
  report_if_asked();
}

HFONT form::font_of(const stored::control& c) const {
  // The index comes from the address, so c must be an element of this layout's table, not a copy.
  const HFONT own = fonts_[size_t(&c - layout_.controls().data())].get();
  return own != nullptr ? own : window_font_.get();
}

// Goes from handle to stored control by their common index. A window that is not in controls_
// gives null, which callers must expect.
const stored::control* form::stored_control(HWND control) const {
  const auto at = std::find(controls_.begin(), controls_.end(), control);
  return at == controls_.end() ? nullptr : &layout_.controls()[size_t(at - controls_.begin())];
}

LRESULT form::colour_label(HDC dc, HWND label) {
  // A label fills its box with the colour of what it stands on.
  const stored::control* c = stored_control(label);
  const bool on_panel = c != nullptr && c->parent >= 0;
  HBRUSH behind = !on_panel && fill_.get() != nullptr ? fill_.get() : button_face();
  LOGBRUSH colour{};
  // SetBkColor takes a colour, not a brush, so the brush is asked for its own; the background
  // behind the letters then matches the rest of the label.
  GetObjectW(behind, sizeof colour, &colour);
  SetTextColor(dc, label_text);
  SetBkColor(dc, colour.lbColor);
  return reinterpret_cast<LRESULT>(behind);
}

// Paints wrapped labels, pictures and, as the remaining case, tool buttons. The item's box starts
// at 0, 0, so its right and bottom serve as width and height.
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
    // The font must be selected by now, as wrapped_lines measures with whatever the context holds.
    for (std::wstring_view line : wrapped_lines(item.hDC, c->text, box.right)) {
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
    // COLORONCOLOR does not blend pixels, so at a factor of 2 each becomes a plain 2 by 2 block.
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
  // For a picture 48 by 24, side is 24; at factor 1 in a box 30 by 30 it lands at 3, 3, or 4, 4
  // when pressed. The disabled look is read from x = 24.
  GdiTransparentBlt(item.hDC, (box.right - shown) / 2 + shift, (box.bottom - shown) / 2 + shift,
                    shown, shown, source.get(), index * side, 0, side, side, transparent);
}

void form::report_if_asked() const {
  // For the tests only: where KVALMARK_WINDOW_REPORT names a file, each
  // showing appends the fonts the window chose and what its texts need.
  wchar_t path[MAX_PATH];
  if (GetEnvironmentVariableW(L"KVALMARK_WINDOW_REPORT", path, MAX_PATH) == 0) return;
  std::string lines = std::string("window ") + layout_.name + " dpi " + std::to_string(dpi_) + "\n";
  // Which common controls the manifest brought: only the path tells 6 from 5.
  wchar_t controls_dll[MAX_PATH] = L"";
  GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), controls_dll, MAX_PATH);
  lines += "comctl32 " + utf8(controls_dll) + "\n";
  const auto controls = layout_.controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const stored::control& c = controls[i];
    HFONT font = font_of(c);
    if (c.text == nullptr || font == nullptr) continue;
    const measuring_dc dc(controls_[i], font);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(dc.get(), LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    RECT box;
    GetClientRect(controls_[i], &box);
    RECT text{0, 0, 0, 0};
    if (c.word_wrap) {
      // Broken as draw breaks it, at the same width. Within this block the name lines means these
      // views, not the report's text.
      const auto lines = wrapped_lines(dc.get(), c.text, box.right);
      for (std::wstring_view line : lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc.get(), line.data(), int(line.size()), &size);
        text.right = std::max(text.right, size.cx);
      }
      text.bottom = LONG(lines.size()) * line_height(dc.get());
    } else {
      // DT_CALCRECT draws nothing; it sets the rectangle to the text's extent.
      DrawTextW(dc.get(), c.text, -1, &text, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    }
    // TMPF_FIXED_PITCH set means a proportional face.
    const bool monospaced = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    lines += "font " + std::string(c.name) + " \"" + utf8(face) + "\" " +
             (monospaced ? "fixed " : "proportional ") +
             std::to_string(metrics.tmHeight - metrics.tmInternalLeading) + " text " +
             std::to_string(text.right) + " " + std::to_string(text.bottom) + " box " +
             std::to_string(box.right) + " " + std::to_string(box.bottom) + "\n";
  }
  // Writes go to the file's end, and OPEN_ALWAYS creates a file that is not there yet, so
  // successive showings add up. If it cannot be opened, the report is dropped.
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, lines.data(), DWORD(lines.size()), &written, nullptr);
  CloseHandle(file);
}

modal_dialog::modal_dialog(const stored::window& layout, HWND main_window)
    : form(layout, main_window, WS_POPUP | WS_CAPTION | WS_SYSMENU,
           WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT) {
  fit_to_client();
}

void modal_dialog::centre_on_screen() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(GetWindow(handle(), GW_OWNER), MONITOR_DEFAULTTOPRIMARY),
                  &monitor);
  RECT outer;
  GetWindowRect(handle(), &outer);
  const RECT& screen = monitor.rcMonitor;
  // Centred on the whole monitor, taskbar included. A dialog 400 wide on a monitor 1920 wide that
  // starts at x = 1920 goes to 1920 + 760 = 2680.
  const int left = std::max(0L, ((screen.right - screen.left) - (outer.right - outer.left)) / 2);
  const int top = std::max(0L, ((screen.bottom - screen.top) - (outer.bottom - outer.top)) / 2);
  SetWindowPos(handle(), nullptr, screen.left + left, screen.top + top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Blocks until the dialog closes. The disabled owner is still painted meanwhile, as this loop
// dispatches for all windows of the thread. Later showings skip the centring, so the dialog stays
// where the user left it.
int modal_dialog::exec() {
  if (!placed_) {
    placed_ = true;
    centre_on_screen();
  }
  HWND owner = GetWindow(handle(), GW_OWNER);
  const focus_keeper focus;
  EnableWindow(owner, FALSE);
  ShowWindow(handle(), SW_SHOW);
  SetFocus(GetDlgItem(handle(), IDOK));
  result_ = 0;
  MSG message;
  while (result_ == 0) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // GetMessageW has taken WM_QUIT off the queue, so it is posted again with the same exit
      // code. An error, -1, just ends the dialog.
      if (got == 0) PostQuitMessage(int(message.wParam));  // for the loop outside
      result_ = closed_by_frame;
      break;
    }
    if (!IsDialogMessageW(handle(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // Asked before hiding, which changes the active window. If the user has gone to another program,
  // the owner is not activated.
  const bool was_active = GetActiveWindow() == handle();
  // Enabled before the dialog goes, so that Windows hands it the activation.
  EnableWindow(owner, TRUE);
  ShowWindow(handle(), SW_HIDE);
  if (was_active) SetActiveWindow(owner);
  return result_;
}

LRESULT modal_dialog::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    // The default treatment would destroy the window; noting the result lets exec() hide it for
    // another showing.
    case WM_CLOSE: result_ = closed_by_frame; return 0;
  }
  return form::on_message(message, wparam, lparam);
}

void modal_dialog::on_command(int id) {
  // Escape arrives as IDCANCEL, which no button of these dialogs has.
  if (id == IDOK) result_ = closed_by_ok;
}

int run_event_loop(HWND main_window, HACCEL keys) {
  MSG message;
  // Ends on WM_QUIT, 0, and on an error, -1. Short cuts are tried first, then the dialog keys such
  // as Tab; a message that either takes must not be dispatched again.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (keys != nullptr && TranslateAcceleratorW(main_window, keys, &message)) continue;
    if (IsDialogMessageW(main_window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;  // however the program ends
}

}  // namespace kvalmark::ui
