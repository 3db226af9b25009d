// Reads Kvalmark.exe's windows from another process, as a person's tools see
// them, and holds them against the stored layouts.
//
//   read_windows layout DPI      every window and control where the layouts
//                                put them at DPI, with classes, texts, styles
//   read_windows main DPI        the main window's controls alone, after
//                                `resolution`
//   read_windows fonts DPI FILE  the fonts kvalmark chose, as its report FILE
//                                (KVALMARK_WINDOW_REPORT) gives them, against
//                                the stored heights, every text in its box
//   read_windows place TITLE     the outer rectangle of the visible window TITLE
//   read_windows box TITLE       the message box TITLE's texts, one a line
//   read_windows control NAME    the screen rectangle of the main window's NAME
//   read_windows menu EXE        the main window's menu and short cuts, as the
//                                program file holds them
//   read_windows tooltip         the text of the tooltip on show
//   read_windows resolution DPI  tells the main window it is now on a monitor
//                                of DPI, as Windows does when it moves there
//   read_windows resolution-of TITLE DPI  the same for the visible window TITLE
//   read_windows resize WIDTH    gives the main window that outer width
//   read_windows controls DPI stored|resized  the test layout's window
//                                (tests/layouts/Controls.ui): its controls
//                                where their anchors hold them, list columns,
//                                the tab order; its client area as stored
//   read_windows resize-window TITLE WIDTH HEIGHT  gives the visible window
//                                TITLE that outer size
//   read_windows show maximised|normal   maximises or restores it
//   read_windows pixels NAME     the main window's control NAME as the
//                                screen shows it: its size and a digest of
//                                its pixels
//   read_windows client-pixels TITLE  the client area of the visible window
//                                TITLE as the screen shows it: its size and
//                                a digest of its pixels
//   read_windows games DPI stored|resized  the games program's windows where
//                                their layouts put them at DPI (after a
//                                resize, the main window's anchored controls)
//   read_windows items TITLE LIST  the rows of the list view LIST, in UTF-8
//   read_windows text TITLE NAME the text of the control NAME, in UTF-8; a
//                                combo box's list too
//   read_windows focus TITLE     the test layout's or the games program's
//                                control that has the focus in the visible
//                                window TITLE
//   read_windows repaint TITLE   has the visible window TITLE painted anew,
//                                its controls too
//   read_windows screenshot BMP  the whole screen into the file BMP
//   read_windows picture NAME BMP FACTOR  the control NAME shows the picture
//                                BMP from its top-left corner, each pixel of
//                                it FACTOR x FACTOR of the screen's
//
// Exit status 0 when everything holds, 1 with a line for each difference.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Controls_layout.hpp"
#include "Findings_layout.hpp"
#include "GamesAbout_layout.hpp"
#include "GamesHelp_layout.hpp"
#include "Games_layout.hpp"
#include "Kvalmark_layout.hpp"
#include "Newcomer_layout.hpp"
#include "Players_layout.hpp"
#include "Unit1_layout.hpp"
#include "Unit2_layout.hpp"

namespace {

namespace stored = kvalmark::ui::stored;

// The rules a window at `dpi` must follow, written here on their own so that
// a slip in the program's rules shows: layouts are stored at 120 dpi, a length
// goes to the nearest pixel, half a pixel up; a font's character height is
// rounded down, which in whole numbers needs no margin.
int expected_length(int stored_length, int dpi) { return (stored_length * dpi + 60) / 120; }
int expected_font_height(int stored_height, int dpi) {
  return std::max(1, stored_height * dpi / 120);
}

int differences = 0;

void differ(const std::string& what) {
  std::printf("DIFFERS: %s\n", what.c_str());
  ++differences;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 128 ? char(c) : '?';
  return out;
}

std::wstring text_of(HWND window) {
  wchar_t text[1024] = L"";
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000,
                      nullptr);
  return text;
}

std::wstring class_of(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

// The top-level window of kvalmark captioned `caption`, shown or hidden.
HWND find_window(const wchar_t* caption) {
  HWND found = FindWindowW(L"KvalmarkForm", caption);
  if (found == nullptr) differ("no window \"" + narrow(caption) + "\"");
  return found;
}

// `child`'s rectangle in its parent's client area.
RECT rect_in_parent(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top) + ")";
}

const wchar_t* expected_class(stored::kind kind) {
  switch (kind) {
    case stored::kind::label:
    case stored::kind::picture: return L"Static";
    case stored::kind::panel: return L"KvalmarkPanel";
    case stored::kind::tool_button:
    case stored::kind::push_button: return L"Button";
    case stored::kind::edit: return L"Edit";
    case stored::kind::combo_box: return L"ComboBox";
    case stored::kind::list_view: return L"SysListView32";
  }
  return L"";
}

// The control that has the keyboard focus in `window`'s thread.
HWND focus_of(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

void check_style(const stored::control& c, HWND control) {
  const auto style = DWORD(GetWindowLongPtrW(control, GWL_STYLE));
  const std::string name = c.name;
  if (((style & WS_TABSTOP) != 0) != c.takes_focus) differ(name + ": tab stop");
  if ((style & WS_VISIBLE) == 0) differ(name + ": not visible");
  if (c.type == stored::kind::push_button) {
    // A push button with the focus is the default one, as in any dialog;
    // otherwise only the one its layout makes the default.
    const DWORD type = style & BS_TYPEMASK;
    const bool focused = focus_of(control) == control;
    if (type != DWORD(focused || c.is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)) {
      differ(name + ": kind " + std::to_string(type) + (focused ? " with" : " without") +
             " the focus");
    }
  }
  if (c.type == stored::kind::label) {
    const DWORD type = style & SS_TYPEMASK;
    // Wrapped labels draw themselves, so that the blank at a break needs no room.
    if (type != DWORD(c.word_wrap ? SS_OWNERDRAW : SS_LEFTNOWORDWRAP)) differ(name + ": wrapping");
    // Only a label that names a control takes & as a mnemonic.
    if (((style & SS_NOPREFIX) == 0) != (c.buddy >= 0)) {
      differ(name + (c.buddy >= 0 ? ": no mnemonic" : ": takes & as a mnemonic"));
    }
  }
}

// Where an anchored control belongs in a parent whose client area is now
// `area`, stored `room`: a held far edge keeps its stored distance to the
// parent's, so one held at both of a pair grows with the parent.
RECT anchored_place(const stored::control& c, const RECT& want, SIZE room, const RECT& area,
                    int dpi) {
  RECT r = want;
  const int right_gap = expected_length(room.cx - c.box.x - c.box.width, dpi);
  const int bottom_gap = expected_length(room.cy - c.box.y - c.box.height, dpi);
  if (c.anchor.right) {
    r.right = area.right - right_gap;
    if (!c.anchor.left) r.left = r.right - (want.right - want.left);
  }
  if (c.anchor.bottom) {
    r.bottom = area.bottom - bottom_gap;
    if (!c.anchor.top) r.top = r.bottom - (want.bottom - want.top);
  }
  return r;
}

// The control's place and size, its class, text and style against the layout.
void check_control(const stored::window& w, const stored::control& c, HWND control, HWND parent,
                   int dpi) {
  const std::string name = c.name;
  if (GetParent(control) != parent) differ(name + ": on another parent");
  if (class_of(control) != expected_class(c.type)) {
    differ(name + ": class " + narrow(class_of(control)));
  }
  // A box one types in or picks from holds only what is in it, never its name.
  // A list view shows no text of its own: its text is its name.
  const bool holds_entries = c.type == stored::kind::edit || c.type == stored::kind::combo_box;
  // A label the layout gives no text the program fills.
  const bool filled = c.text == nullptr && (holds_entries || c.type == stored::kind::label);
  const wchar_t* text = c.text != nullptr ? c.text : c.accessible_name;
  if (!filled && text != nullptr && text_of(control) != text) {
    differ(name + ": text \"" + narrow(text_of(control)) + "\"");
  }
  if (holds_entries && c.text == nullptr && c.accessible_name != nullptr &&
      text_of(control) == c.accessible_name) {
    differ(name + " holds its name \"" + narrow(c.accessible_name) + "\" as its text");
  }
  check_style(c, control);
  const RECT got = rect_in_parent(control);
  const RECT want{expected_length(c.box.x, dpi), expected_length(c.box.y, dpi),
                  expected_length(c.box.x, dpi) + expected_length(c.box.width, dpi),
                  expected_length(c.box.y, dpi) + expected_length(c.box.height, dpi)};
  // The tool bar follows the window's width.
  const bool follows_width = std::strcmp(c.name, "SpeedPanel") == 0;
  RECT parent_area;
  GetClientRect(parent, &parent_area);
  RECT expected = want;
  if (follows_width) expected.right = parent_area.right;
  const SIZE room = c.parent < 0 ? SIZE{w.client_width, w.client_height}
                                 : SIZE{w.controls()[size_t(c.parent)].box.width,
                                        w.controls()[size_t(c.parent)].box.height};
  if (c.anchor.right || c.anchor.bottom) expected = anchored_place(c, want, room, parent_area, dpi);
  // A label that sizes itself grows to its text where the font needs more;
  // `fonts` checks that the text fills it no further than that.
  const bool grown = c.auto_size && got.right - got.left > want.right - want.left;
  if (grown) expected.right = got.right;
  if (!EqualRect(&got, &expected)) {
    differ(name + " at " + describe(got) + ", stored " + describe(expected));
  }
  RECT inside;
  IntersectRect(&inside, &got, &parent_area);
  if (!EqualRect(&inside, &got)) differ(name + " reaches outside " + describe(parent_area));
}

// A label that names a control stands just before it: a screen reader reads
// it as the control's name, and its mnemonic reaches the control.
void check_names(const stored::window& w, const std::vector<HWND>& made) {
  for (const stored::control& c : w.controls()) {
    if (c.buddy < 0) continue;
    HWND label = made[size_t(&c - w.controls().data())];
    HWND named = made[size_t(c.buddy)];
    if (label != nullptr && named != nullptr && GetWindow(label, GW_HWNDNEXT) != named) {
      differ(std::string(c.name) + " does not stand before " + w.controls()[size_t(c.buddy)].name +
             ", which it names");
    }
  }
}

// The window's controls in the layout's order, found by their ids in the
// parents the layout gives them; null where one is missing.
std::vector<HWND> controls_of(const stored::window& w, HWND window) {
  std::vector<HWND> made;
  for (const stored::control& c : w.controls()) {
    HWND parent = c.parent < 0 ? window : made[size_t(c.parent)];
    made.push_back(parent == nullptr ? nullptr : GetDlgItem(parent, c.id));
  }
  return made;
}

// With `moved`, the window has taken the rectangle Windows suggested for a
// monitor of `dpi`, so only its controls follow the layout.
void check_window(const stored::window& w, HWND main_window, int dpi, bool moved, bool is_main) {
  HWND window = find_window(w.caption);
  if (window == nullptr) return;
  const std::string name = w.name;
  const auto style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
  const auto extended = DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE));
  if (!moved && GetDpiForWindow(window) != UINT(dpi)) {
    differ(name + ": at " + std::to_string(GetDpiForWindow(window)) + " dpi");
  }
  RECT client;
  GetClientRect(window, &client);
  LONG width = expected_length(w.client_width, dpi), height = expected_length(w.client_height, dpi);
  RECT outer;
  GetWindowRect(window, &outer);
  if (is_main) {
    if (w.has_place) {
      // Kvalmark's main window keeps its stored place and client size in
      // screen pixels, and grows above 120 dpi to hold its scaled layout.
      width = std::max(width, LONG(w.client_width));
      height = std::max(height, LONG(w.client_height));
      if (!moved && (outer.left != w.left || outer.top != w.top)) {
        differ(name + ": placed at " + describe(outer));
      }
    }
    if ((style & WS_OVERLAPPEDWINDOW) != WS_OVERLAPPEDWINDOW) differ(name + ": frame");
  } else {
    if (GetWindow(window, GW_OWNER) != main_window) differ(name + ": not owned by the main window");
    if ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) != 0) {
      differ(name + ": minimise, maximise or resize");
    }
    if ((style & (WS_CAPTION | WS_SYSMENU)) != (WS_CAPTION | WS_SYSMENU)) {
      differ(name + ": no title bar with a close box");
    }
    if ((extended & WS_EX_DLGMODALFRAME) == 0) differ(name + ": no dialog frame");
  }
  if (!moved && (client.right != width || client.bottom != height)) {
    differ(name + ": client area " + describe(client) + ", stored " + std::to_string(width) +
           " x " + std::to_string(height));
  }
  const auto controls = w.controls();
  const std::vector<HWND> made = controls_of(w, window);
  for (size_t i = 0; i < controls.size(); ++i) {
    const stored::control& c = controls[i];
    if (made[i] == nullptr) {
      differ(name + ": no control " + c.name);
      continue;
    }
    check_control(w, c, made[i], c.parent < 0 ? window : made[size_t(c.parent)], dpi);
  }
  std::printf("%s %s client %ld x %ld\n", name.c_str(), describe(outer).c_str(), client.right,
              client.bottom);
}

constexpr const stored::window* windows[] = {&stored::Kvalmark_window, &stored::Unit1_window,
                                             &stored::Unit2_window};

int check_layouts(int dpi, bool main_only) {  // main_only: after `resolution`
  HWND main_window = find_window(stored::Kvalmark_window.caption);
  if (main_window == nullptr) return 1;
  for (const stored::window* w : windows) {
    check_window(*w, main_window, dpi, main_only, w == windows[0]);
    if (main_only) break;
  }
  return differences == 0 ? 0 : 1;
}

// What another process's control answers to a message that fills a `Data`:
// the message is sent with a copy of `data` made in that process, whose
// pointers `fix` points into the copy there.
template <typename Data, typename Fix>
Data ask_across(HWND control, UINT message, WPARAM wparam, Data data, Fix fix) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(control, &process_id);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  auto* there = static_cast<Data*>(
      VirtualAllocEx(process, nullptr, sizeof(Data), MEM_COMMIT, PAGE_READWRITE));
  fix(data, there);
  WriteProcessMemory(process, there, &data, sizeof data, nullptr);
  SendMessageW(control, message, wparam, reinterpret_cast<LPARAM>(there));
  ReadProcessMemory(process, there, &data, sizeof data, nullptr);
  VirtualFreeEx(process, there, 0, MEM_RELEASE);
  CloseHandle(process);
  return data;
}

std::wstring column_title(HWND list, int index) {
  struct exchange {
    LVCOLUMNW column;
    wchar_t text[80];
  };
  exchange here{};
  here.column.mask = LVCF_TEXT;
  here.column.cchTextMax = 80;
  here = ask_across(list, LVM_GETCOLUMNW, WPARAM(index), here,
                    [](exchange& data, exchange* there) { data.column.pszText = there->text; });
  here.text[79] = L'\0';
  return here.text;
}

// A list view's columns: their titles, and their widths as stored at `dpi`.
void check_columns(const stored::control& c, HWND list, int dpi) {
  const std::string name = c.name;
  for (const stored::column& column : c.columns()) {
    const int i = int(&column - c.columns().data());
    const auto width = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, WPARAM(i), 0));
    if (width != expected_length(column.width, dpi)) {
      differ(name + ": column " + std::to_string(i) + " " + std::to_string(width) + " wide");
    }
    if (column_title(list, i) != column.title) {
      differ(name + ": column " + std::to_string(i) + " \"" + narrow(column_title(list, i)) + "\"");
    }
  }
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const auto columns = SendMessageW(header, HDM_GETITEMCOUNT, 0, 0);
  if (columns != LRESULT(c.columns().size())) {
    differ(name + ": " + std::to_string(columns) + " columns");
  }
}

// A list view's columns and a combo box's kind, as stored.
void check_kinds(const stored::window& w, const std::vector<HWND>& made, int dpi) {
  for (const stored::control& c : w.controls()) {
    HWND control = made[size_t(&c - w.controls().data())];
    if (control == nullptr) continue;
    if (c.type == stored::kind::list_view) check_columns(c, control, dpi);
    if (c.type == stored::kind::combo_box) {
      const auto style = DWORD(GetWindowLongPtrW(control, GWL_STYLE));
      const DWORD type = style & 3;  // CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST
      if (type != DWORD(c.editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST)) {
        differ(std::string(c.name) + ": combo box of kind " + std::to_string(type));
      }
    }
  }
}

// Tab from the first stop goes through the stored order and comes round.
void check_tab_order(const stored::window& w, HWND window, const std::vector<HWND>& made) {
  std::vector<HWND> stops(w.controls().size(), nullptr);
  for (const stored::control& c : w.controls()) {
    if (c.tab_order >= 0) stops[size_t(c.tab_order)] = made[size_t(&c - w.controls().data())];
  }
  // Tab passes over a control that is disabled for now.
  std::erase_if(stops, [](HWND stop) { return stop == nullptr || !IsWindowEnabled(stop); });
  std::string order;
  HWND at = stops.empty() ? nullptr : stops.front();
  for (size_t i = 0; i < stops.size(); ++i) {
    HWND next = GetNextDlgTabItem(window, at, FALSE);
    const HWND want = stops[(i + 1) % stops.size()];
    if (next != want) {
      differ("Tab after the stop " + std::to_string(i) + " goes to " + narrow(class_of(next)) +
             " \"" + narrow(text_of(next)) + "\"");
    }
    at = next;
  }
}

// The test layout's window: every control where its anchors hold it in the
// client area as it is now (as stored unless `resized`), its columns, and
// Tab through the stored order.
int check_controls(int dpi, bool resized) {
  const stored::window& w = stored::Controls_window;
  HWND window = find_window(w.caption);
  if (window == nullptr) return 1;
  RECT client;
  GetClientRect(window, &client);
  const LONG width = expected_length(w.client_width, dpi);
  const LONG height = expected_length(w.client_height, dpi);
  if (!resized && (client.right != width || client.bottom != height)) {
    differ("client area " + describe(client) + ", stored " + std::to_string(width) + " x " +
           std::to_string(height));
  }
  const std::vector<HWND> made = controls_of(w, window);
  for (const stored::control& c : w.controls()) {
    const size_t i = size_t(&c - w.controls().data());
    if (made[i] == nullptr) {
      differ(std::string("no control ") + c.name);
      continue;
    }
    check_control(w, c, made[i], c.parent < 0 ? window : made[size_t(c.parent)], dpi);
  }
  check_kinds(w, made, dpi);
  if (made.size() == w.controls().size()) check_tab_order(w, window, made);
  check_names(w, made);
  std::printf("%s client %ld x %ld\n", w.name, client.right, client.bottom);
  return differences == 0 ? 0 : 1;
}

constexpr const stored::window* games_windows[] = {
    &stored::Games_window,    &stored::Players_window,   &stored::Newcomer_window,
    &stored::Findings_window, &stored::GamesHelp_window, &stored::GamesAbout_window};

// The games program's windows, each where its layout puts it at DPI with
// its columns, kinds of box, tab order and the labels that name its boxes;
// after a resize the main window's controls where their anchors hold them.
int check_games(int dpi, bool resized) {
  HWND main_window = find_window(stored::Games_window.caption);
  if (main_window == nullptr) return 1;
  for (const stored::window* w : games_windows) {
    const bool is_main = w == games_windows[0];
    if (resized && !is_main) break;
    check_window(*w, main_window, dpi, resized, is_main);
    HWND window = find_window(w->caption);
    if (window == nullptr) continue;
    const std::vector<HWND> made = controls_of(*w, window);
    check_kinds(*w, made, dpi);
    if (std::find(made.begin(), made.end(), nullptr) == made.end()) {
      check_tab_order(*w, window, made);
    }
    check_names(*w, made);
  }
  return differences == 0 ? 0 : 1;
}

HWND visible_window(const wchar_t* caption);

// The table of the test layout's or the games program's window captioned
// `caption`.
const stored::window* table_of(const wchar_t* caption) {
  if (std::wcscmp(caption, stored::Controls_window.caption) == 0) return &stored::Controls_window;
  for (const stored::window* w : games_windows) {
    if (std::wcscmp(caption, w->caption) == 0) return w;
  }
  return nullptr;
}

// The control NAME of the visible window TITLE, or null.
HWND control_named(const wchar_t* caption, const char* name) {
  HWND window = visible_window(caption);
  const stored::window* w = table_of(caption);
  if (window == nullptr || w == nullptr) return nullptr;
  const std::vector<HWND> made = controls_of(*w, window);
  for (const stored::control& c : w->controls()) {
    if (std::strcmp(c.name, name) == 0) return made[size_t(&c - w->controls().data())];
  }
  return nullptr;
}

std::string utf8(const std::wstring& text) {
  std::string out(text.size() * 4 + 1, '\0');
  out.resize(size_t(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(),
                                        int(out.size()), nullptr, nullptr)));
  return out;
}

std::wstring item_text(HWND list, int row, int column) {
  struct exchange {
    LVITEMW item;
    wchar_t text[256];
  };
  exchange here{};
  here.item.iSubItem = column;
  here.item.cchTextMax = 256;
  here = ask_across(list, LVM_GETITEMTEXTW, WPARAM(row), here,
                    [](exchange& data, exchange* there) { data.item.pszText = there->text; });
  here.text[255] = L'\0';
  return here.text;
}

// The rows of the list view NAME in the visible window TITLE, a line each,
// its columns' texts apart by tabs, in UTF-8; the selected row marked "*".
int print_items(const wchar_t* caption, const char* name) {
  HWND list = control_named(caption, name);
  if (list == nullptr) return 1;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const auto columns = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  const auto rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  const auto selected = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  for (int row = 0; row < rows; ++row) {
    std::string line = row == selected ? "*" : "";
    for (int column = 0; column < columns; ++column) {
      line += (column == 0 ? "" : "\t") + utf8(item_text(list, row, column));
    }
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

// The text of the control NAME in the visible window TITLE, in UTF-8; for a
// combo box also its list's items, a line each, after "dropped" or "closed".
int print_text(const wchar_t* caption, const char* name) {
  HWND control = control_named(caption, name);
  if (control == nullptr) return 1;
  std::printf("%s\n", utf8(text_of(control)).c_str());
  if (class_of(control) != L"ComboBox") return 0;
  const bool dropped = SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) != 0;
  std::printf("%s\n", dropped ? "dropped" : "closed");
  const auto items = int(SendMessageW(control, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < items; ++i) {
    wchar_t item[256] = L"";
    if (SendMessageW(control, CB_GETLBTEXTLEN, WPARAM(i), 0) < 256) {
      SendMessageW(control, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item));
    }
    std::printf("%s\n", utf8(item).c_str());
  }
  return 0;
}

// The stored name of the control that has the focus in the visible window
// TITLE, of the test layout or the games program.
int print_focus(const wchar_t* caption) {
  HWND window = visible_window(caption);
  const stored::window* w = table_of(caption);
  if (window == nullptr || w == nullptr) return 1;
  const std::vector<HWND> made = controls_of(*w, window);
  HWND focus = focus_of(window);
  for (const stored::control& c : w->controls()) {
    const size_t i = size_t(&c - w->controls().data());
    // An editable combo box holds the focus in its own edit box.
    if (made[i] != nullptr && (focus == made[i] || GetParent(focus) == made[i])) {
      std::printf("%s\n", c.name);
      return 0;
    }
  }
  std::printf("%s\n", focus == nullptr ? "nothing" : narrow(class_of(focus)).c_str());
  return 0;
}

int resize_window(const wchar_t* caption, int width, int height) {
  HWND window = visible_window(caption);
  if (window == nullptr) return 1;
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

const stored::window* window_named(const std::string& window) {
  for (const stored::window* w : windows) {
    if (window == w->name) return w;
  }
  for (const stored::window* w : games_windows) {
    if (window == w->name) return w;
  }
  return nullptr;
}

const stored::control* stored_control(const std::string& window, const std::string& name) {
  if (const stored::window* w = window_named(window)) {
    for (const stored::control& c : w->controls()) {
      if (name == c.name) return &c;
    }
  }
  return nullptr;
}

// The last report of each window at `dpi`, line by line: the face's pitch,
// its character height by the rounding rule, the text inside its box.
int check_fonts(int dpi, const char* report) {
  std::FILE* file = std::fopen(report, "r");
  if (file == nullptr) {
    differ(std::string("no report ") + report);
    return 1;
  }
  struct font_line {
    std::string window, control, face, pitch;
    int height, text_width, text_height, box_width, box_height;
  };
  std::vector<font_line> lines;
  std::string window;
  int window_dpi = 0;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    char name[128], face[128], pitch[32];
    font_line l;
    if (std::sscanf(buffer, "window %127s dpi %d", name, &window_dpi) == 2) {
      window = name;
      std::erase_if(lines, [&](const font_line& old) { return old.window == window; });
    } else if (window_dpi == dpi &&
               std::sscanf(buffer, "font %127s \"%127[^\"]\" %31s %d text %d %d box %d %d", name,
                           face, pitch, &l.height, &l.text_width, &l.text_height, &l.box_width,
                           &l.box_height) == 8) {
      l.window = window, l.control = name, l.face = face, l.pitch = pitch;
      lines.push_back(l);
    }
  }
  std::fclose(file);
  if (lines.empty()) differ("no fonts reported at " + std::to_string(dpi) + " dpi");
  for (const font_line& l : lines) {
    const stored::control* c = stored_control(l.window, l.control);
    if (c == nullptr) continue;
    stored::font font = c->face;
    if (font.face == nullptr) font = window_named(l.window)->face;
    const std::string what = l.window + "." + l.control + " (" + l.face + ")";
    // A face that rounds its ascent and descent each on its own may come a
    // pixel short; never above the stored height's proportion.
    const int height = expected_font_height(font.height, dpi);
    if (l.height > height || l.height < height - 1) {
      differ(what + ": characters " + std::to_string(l.height) + " high, not " +
             std::to_string(height));
    }
    if (std::wstring(font.face) == L"Courier New" && l.pitch != "fixed") {
      differ(what + ": stands in for Courier New with a proportional face");
    }
    // A push button's text keeps clear of its frame.
    const int frame = c->type == stored::kind::push_button ? 2 * 3 : 0;
    if (l.text_width + frame > l.box_width || l.text_height > l.box_height) {
      differ(what + ": text " + std::to_string(l.text_width) + " x " +
             std::to_string(l.text_height) + " in a box of " + std::to_string(l.box_width) + " x " +
             std::to_string(l.box_height));
    }
    std::printf("%s: %d px, text %d x %d in %d x %d\n", what.c_str(), l.height, l.text_width,
                l.text_height, l.box_width, l.box_height);
  }
  return differences == 0 ? 0 : 1;
}

HWND visible_window(const wchar_t* caption) {
  struct search {
    const wchar_t* caption;
    HWND found;
  } s{caption, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<search*>(param);
        if (IsWindowVisible(window) && text_of(window) == s->caption) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

int print_place(const wchar_t* caption) {
  HWND window = visible_window(caption);
  if (window == nullptr) return 1;
  RECT r;
  GetWindowRect(window, &r);
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 0;
}

int print_box(const wchar_t* caption) {
  HWND box = visible_window(caption);
  if (box == nullptr) return 1;
  std::printf("class %s\n", narrow(class_of(box)).c_str());
  std::printf("owner %s\n", narrow(text_of(GetWindow(box, GW_OWNER))).c_str());
  EnumChildWindows(
      box,
      [](HWND child, LPARAM) -> BOOL {
        const std::wstring text = text_of(child);
        const auto style = DWORD(GetWindowLongPtrW(child, GWL_STYLE));
        const bool icon = class_of(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON;
        if (icon) std::printf("icon\n");
        if (!text.empty()) {
          std::printf("%s %s\n", narrow(class_of(child)).c_str(), narrow(text).c_str());
        }
        return TRUE;
      },
      0);
  return 0;
}

// The main window's control NAME, or null.
HWND main_control(const char* name) {
  HWND main_window = find_window(stored::Kvalmark_window.caption);
  if (main_window == nullptr) return nullptr;
  const auto controls = stored::Kvalmark_window.controls();
  const std::vector<HWND> made = controls_of(stored::Kvalmark_window, main_window);
  for (size_t i = 0; i < controls.size(); ++i) {
    if (std::strcmp(controls[i].name, name) == 0) return made[i];
  }
  return nullptr;
}

RECT on_screen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

int print_control(const char* name) {
  HWND control = main_control(name);
  if (control == nullptr) return 1;
  const RECT r = on_screen(control);
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 0;
}

// `width` x `height` pixels of `source` from (left, top), as 0x00RRGGBB.
std::vector<unsigned> pixels_of(HDC source, int left, int top, int width, int height) {
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP copy = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, copy);
  BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const unsigned*>(bits);
  std::vector<unsigned> pixels(first, first + size_t(width) * size_t(height));
  SelectObject(memory, old);
  DeleteObject(copy);
  DeleteDC(memory);
  for (unsigned& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// What the screen shows of the control, as another program takes a
// screenshot: a stale line that no paint removed is there too.
std::vector<unsigned> screen_pixels(HWND control, int width, int height) {
  const RECT r = on_screen(control);
  HDC screen = GetDC(nullptr);
  auto pixels = pixels_of(screen, r.left, r.top, width, height);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The window's size and a digest of its pixels as the screen shows them.
int print_digest(HWND window) {
  if (window == nullptr) return 1;
  const RECT r = on_screen(window);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // FNV-1a over the pixels
  unsigned long long digest = 1469598103934665603ULL;
  for (unsigned p : screen_pixels(window, width, height)) digest = (digest ^ p) * 1099511628211ULL;
  std::printf("%d x %d %016llx\n", width, height, digest);
  return 0;
}

int print_pixels(const char* name) { return print_digest(main_control(name)); }

// The client area of the visible window TITLE, where its controls are.
int print_client_pixels(const wchar_t* caption) {
  HWND window = visible_window(caption);
  if (window == nullptr) return 1;
  RECT client;
  GetClientRect(window, &client);
  POINT corner{0, 0};
  ClientToScreen(window, &corner);
  unsigned long long digest = 1469598103934665603ULL;
  HDC screen = GetDC(nullptr);
  for (unsigned p : pixels_of(screen, corner.x, corner.y, client.right, client.bottom)) {
    digest = (digest ^ p) * 1099511628211ULL;
  }
  ReleaseDC(nullptr, screen);
  std::printf("%ld x %ld %016llx\n", client.right, client.bottom, digest);
  return 0;
}

int save_screenshot(const char* file) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  const auto pixels = pixels_of(screen, 0, 0, width, height);
  ReleaseDC(nullptr, screen);
  BITMAPINFOHEADER info{sizeof info, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const DWORD bytes = DWORD(pixels.size() * sizeof pixels[0]);
  BITMAPFILEHEADER header{0x4D42, DWORD(sizeof header + sizeof info) + bytes, 0, 0,
                          DWORD(sizeof header + sizeof info)};
  std::FILE* out = std::fopen(file, "wb");
  if (out == nullptr) return 1;
  std::fwrite(&header, sizeof header, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(pixels.data(), 1, bytes, out);
  return std::fclose(out) == 0 ? 0 : 1;
}

int check_picture(const char* name, const char* file, int factor) {
  HWND control = main_control(name);
  auto* picture = static_cast<HBITMAP>(
      LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (control == nullptr || picture == nullptr) {
    differ(std::string("no control ") + name + " or picture " + file);
    return 1;
  }
  BITMAP size{};
  GetObjectW(picture, sizeof size, &size);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, picture);
  const auto drawn = pixels_of(memory, 0, 0, size.bmWidth, size.bmHeight);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DeleteObject(picture);
  const int width = size.bmWidth * factor, height = size.bmHeight * factor;
  const auto shown = screen_pixels(control, width, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      wrong +=
          shown[size_t(y * width + x)] != drawn[size_t((y / factor) * size.bmWidth + x / factor)];
    }
  }
  if (wrong != 0) {
    differ(std::string(name) + ": " + std::to_string(wrong) + " of " +
           std::to_string(width * height) + " pixels are not " + file + " times " +
           std::to_string(factor));
  }
  return differences == 0 ? 0 : 1;
}

int resize_main(int width) {
  HWND window = find_window(stored::Kvalmark_window.caption);
  if (window == nullptr) return 1;
  RECT outer;
  GetWindowRect(window, &outer);
  SetWindowPos(window, nullptr, 0, 0, width, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

int show_main(const char* how) {
  HWND window = find_window(stored::Kvalmark_window.caption);
  if (window == nullptr) return 1;
  ShowWindowAsync(window, std::strcmp(how, "maximised") == 0 ? SW_MAXIMIZE : SW_RESTORE);
  return 0;
}

// What Windows sends a window moved to a monitor of another resolution: the
// new resolution and a rectangle it suggests, which lives in the window's
// own process.
int change_resolution(HWND window, int dpi) {
  if (window == nullptr) return 1;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process_id);
  RECT outer;
  GetWindowRect(window, &outer);
  const UINT old_dpi = GetDpiForWindow(window);
  const RECT suggested{outer.left, outer.top,
                       outer.left + MulDiv(outer.right - outer.left, dpi, int(old_dpi)),
                       outer.top + MulDiv(outer.bottom - outer.top, dpi, int(old_dpi))};
  void* there = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
  WriteProcessMemory(process, there, &suggested, sizeof suggested, nullptr);
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there));
  VirtualFreeEx(process, there, 0, MEM_RELEASE);
  CloseHandle(process);
  return 0;
}

void print_menu(HMENU menu, int depth) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[256] = L"";
    GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
    std::string shown = narrow(text);
    if (const auto tab = shown.find('\t'); tab != std::string::npos) shown.replace(tab, 1, " | ");
    std::printf("%*s%s\n", depth * 2, "", shown.c_str());
    if (HMENU items = GetSubMenu(menu, i)) print_menu(items, depth + 1);
  }
}

// Read from the program file: another process's menu cannot be counted.
int print_menu_of(const char* program) {
  HMODULE file = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (file == nullptr) return 1;
  HMENU menu = LoadMenuW(file, MAKEINTRESOURCEW(MENU_Kvalmark));
  HACCEL keys = LoadAcceleratorsW(file, MAKEINTRESOURCEW(KEYS_Kvalmark));
  if (menu == nullptr || keys == nullptr) return 1;
  print_menu(menu, 0);
  ACCEL table[16];
  const int count = CopyAcceleratorTableW(keys, table, 16);
  for (int i = 0; i < count; ++i) {
    std::printf("key %s%c gives %s\n", (table[i].fVirt & FALT) != 0 ? "Alt+" : "",
                char(table[i].key), table[i].cmd == ID_Kvalmark_ExitItem ? "ExitItem" : "another");
  }
  return 0;
}

// The tooltip's text lives in the program's memory: asked for through a
// buffer made there.
int print_tooltip() {
  HWND tip = nullptr;
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        if (IsWindowVisible(window) && class_of(window) == TOOLTIPS_CLASSW) {
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tip));
  if (tip == nullptr) return 1;
  DWORD process_id = 0;
  GetWindowThreadProcessId(tip, &process_id);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  struct exchange {
    TOOLINFOW tool;
    wchar_t text[80];
  };
  auto* there = static_cast<exchange*>(
      VirtualAllocEx(process, nullptr, sizeof(exchange), MEM_COMMIT, PAGE_READWRITE));
  exchange here{};
  here.tool.cbSize = sizeof here.tool;
  here.tool.lpszText = there->text;
  WriteProcessMemory(process, there, &here, sizeof here, nullptr);
  SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&there->tool));
  ReadProcessMemory(process, there, &here, sizeof here, nullptr);
  here.tool.lpszText = there->text;
  WriteProcessMemory(process, &there->tool, &here.tool, sizeof here.tool, nullptr);
  SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&there->tool));
  ReadProcessMemory(process, there, &here, sizeof here, nullptr);
  VirtualFreeEx(process, there, 0, MEM_RELEASE);
  CloseHandle(process);
  here.text[79] = L'\0';
  std::printf("%s\n", narrow(here.text).c_str());
  return 0;
}

std::wstring widened(const char* text) {
  std::wstring wide;
  for (const char* c = text; *c != '\0'; ++c) wide += wchar_t(static_cast<unsigned char>(*c));
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  if (argc == 3 && std::strcmp(argv[1], "layout") == 0) {
    return check_layouts(std::atoi(argv[2]), false);
  }
  if (argc == 3 && std::strcmp(argv[1], "main") == 0)
    return check_layouts(std::atoi(argv[2]), true);
  if (argc == 4 && std::strcmp(argv[1], "fonts") == 0) {
    return check_fonts(std::atoi(argv[2]), argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "place") == 0) return print_place(widened(argv[2]).c_str());
  if (argc == 3 && std::strcmp(argv[1], "box") == 0) return print_box(widened(argv[2]).c_str());
  if (argc == 3 && std::strcmp(argv[1], "control") == 0) return print_control(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "menu") == 0) return print_menu_of(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "tooltip") == 0) return print_tooltip();
  if (argc == 3 && std::strcmp(argv[1], "resolution") == 0) {
    return change_resolution(find_window(stored::Kvalmark_window.caption), std::atoi(argv[2]));
  }
  if (argc == 4 && std::strcmp(argv[1], "resolution-of") == 0) {
    return change_resolution(visible_window(widened(argv[2]).c_str()), std::atoi(argv[3]));
  }
  if (argc == 3 && std::strcmp(argv[1], "resize") == 0) return resize_main(std::atoi(argv[2]));
  if (argc == 4 && std::strcmp(argv[1], "controls") == 0) {
    return check_controls(std::atoi(argv[2]), std::strcmp(argv[3], "resized") == 0);
  }
  if (argc == 5 && std::strcmp(argv[1], "resize-window") == 0) {
    return resize_window(widened(argv[2]).c_str(), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc == 3 && std::strcmp(argv[1], "show") == 0) return show_main(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "pixels") == 0) return print_pixels(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "games") == 0) {
    return check_games(std::atoi(argv[2]), std::strcmp(argv[3], "resized") == 0);
  }
  if (argc == 4 && std::strcmp(argv[1], "items") == 0) {
    return print_items(widened(argv[2]).c_str(), argv[3]);
  }
  if (argc == 4 && std::strcmp(argv[1], "text") == 0) {
    return print_text(widened(argv[2]).c_str(), argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "focus") == 0) return print_focus(widened(argv[2]).c_str());
  if (argc == 3 && std::strcmp(argv[1], "repaint") == 0) {
    HWND window = visible_window(widened(argv[2]).c_str());
    return window != nullptr && RedrawWindow(window, nullptr, nullptr,
                                             RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN)
               ? 0
               : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "client-pixels") == 0) {
    return print_client_pixels(widened(argv[2]).c_str());
  }
  if (argc == 3 && std::strcmp(argv[1], "screenshot") == 0) return save_screenshot(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "picture") == 0) {
    return check_picture(argv[2], argv[3], std::atoi(argv[4]));
  }
  std::fputs(
      "usage: read_windows layout|main|fonts|place|box|control|menu|tooltip|resolution|"
      "resolution-of|resize|controls|games|items|text|resize-window|show|pixels|client-pixels|"
      "focus|repaint|"
      "screenshot|picture "
      "ARGUMENT...\n",
      stderr);
  return 2;
}
