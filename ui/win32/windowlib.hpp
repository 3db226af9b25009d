#pragma once

// The little the windows need beyond Win32 itself: windows built from their
// stored layouts and scaled to the resolution of the monitor they are on, the
// error box of a failed handler and the application title; the modal
// showing of dialogs is modaldialog.hpp's.

#include <windows.h>

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture_drawings.hpp"
#include "stored_layout.hpp"

namespace kvalmark::ui {

// The program file's name by the application title rule ("KVALMARK.EXE"
// gives "Kvalmark").
std::wstring application_title();

// Texts between the layers' UTF-8 and Windows' UTF-16.
std::wstring from_utf8(std::string_view text);
std::string to_utf8(std::wstring_view text);
// What a window or control holds as its text now.
std::wstring text_of(HWND control);

// A modal box with the message and a full stop, the title as caption, the
// stop icon and one OK button.
void show_error_box(HWND owner, std::string_view message);

// Runs an event handler; an error it raises is shown in the error box and
// the event loop carries on.
template <typename Handler>
void run_handler(HWND owner, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    show_error_box(owner, error.what());
  }
}

// Owns one GDI object.
template <typename Handle>
class gdi_object {
 public:
  gdi_object() = default;
  explicit gdi_object(Handle handle) : handle_(handle) {}
  gdi_object(gdi_object&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  gdi_object& operator=(gdi_object&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~gdi_object() {
    if (handle_ != nullptr) DeleteObject(handle_);
  }
  Handle get() const { return handle_; }

 private:
  Handle handle_ = nullptr;
};

// The face to ask for in place of a stored one: the stored face where this
// Windows has it, else the one the program carries.
const wchar_t* face_on_this_system(const wchar_t* stored);

// The font the program carries for a face that many a Windows lacks, there
// for this process while this object lives.
class carried_font {
 public:
  carried_font();
  ~carried_font();
  carried_font(const carried_font&) = delete;
  carried_font& operator=(const carried_font&) = delete;

 private:
  HANDLE font_ = nullptr;
};

// A window with its controls, made from its stored layout, hidden until
// shown. Lengths and fonts follow the window's resolution: at creation and
// whenever Windows moves it to a monitor of another.
class form {
 public:
  form(const stored::window& layout, HWND owner, DWORD style, DWORD extended_style);
  virtual ~form();
  form(const form&) = delete;
  form& operator=(const form&) = delete;

  HWND handle() const { return window_; }
  // The control of this window's layout that the tables name `ref`
  // (stored::Kvalmark_control::Button1).
  HWND control(stored::control_ref ref) const;
  // A stored length at this window's resolution.
  int scaled(int stored) const;

 protected:
  // Messages the window handles itself; the rest go to Windows.
  virtual LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  virtual void on_command(int id) = 0;
  // The client size at this resolution; the outer size follows from it.
  virtual SIZE client_size() const;
  // Puts every control in its place at this resolution, with its font.
  virtual void lay_out();
  LRESULT default_message(UINT message, WPARAM wparam, LPARAM lparam);
  // For WM_ACTIVATE: notes which control has the focus when another window
  // takes it, and gives it back when this one is activated again; true
  // when it did.
  bool keep_focus(WPARAM activation);
  // Sets the client size for this resolution and returns the outer size.
  SIZE fit_to_client();
  const stored::window& layout() const { return layout_; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void create_controls();
  void add_columns(HWND list, const stored::control& c);
  void order_tabs();
  // Keeps each control that holds a right or bottom anchor at its stored
  // distance from that edge of its parent.
  void follow_anchors();
  void move_focus(WPARAM wparam, LPARAM lparam);
  // Gives the control its place and size, `box` in this resolution's pixels.
  void place(size_t index, const stored::rect& box);
  void add_tooltip(HWND control, const wchar_t* hint);
  void make_fonts();
  void load_pictures();
  void change_resolution(int dpi, const RECT& suggested);
  LRESULT colour_label(HDC dc, HWND label);
  void draw(const DRAWITEMSTRUCT& item);
  const stored::control* stored_control(HWND control) const;
  HFONT font_of(const stored::control& c) const;
  void report_if_asked() const;

  const stored::window& layout_;
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  int dpi_ = 96;
  std::vector<HWND> controls_;
  std::vector<gdi_object<HFONT>> fonts_;  // one per control, null for the window's
  gdi_object<HFONT> window_font_;
  gdi_object<HBRUSH> fill_;
  std::vector<gdi_object<HBITMAP>> pictures_;  // one per control, null for none
  picture_drawing picture_{};                  // which drawing pictures_ hold
  bool reported_ = false;
  HWND focus_ = nullptr;  // where the focus was when the window lost it
};

// A list view in report form: its rows, a text for each column, shown anew
// with the selection kept where the row is still there; the row selected.
void show_rows(HWND list, const std::vector<std::vector<std::wstring>>& rows);
std::optional<std::size_t> selected_row(HWND list);
void select_row(HWND list, std::size_t row);

// Runs the event loop until the main window closes; `keys` are its short
// cuts. Returns the exit code.
int run_event_loop(HWND main_window, HACCEL keys);

}  // namespace kvalmark::ui
