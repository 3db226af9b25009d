// The test-only layout of every kind of control beyond the program's own
// (tests/layouts/Controls.ui) as the Win32 layer shows it, for
// controls_test.sh to read from another process. A menu item worked by its
// key puts its name in the caption: "Controls: DeleteItem".
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "Controls_layout.hpp"
#include "windowlib.hpp"

namespace kvalmark::ui {
namespace {

class TControlsForm : public form {
 public:
  TControlsForm()
      : form(stored::Controls_window, nullptr, WS_OVERLAPPEDWINDOW, WS_EX_CONTROLPARENT),
        keys_(LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KEYS_Controls))) {
    fit_to_client();
  }

  HACCEL keys() const { return keys_; }

  void show() {
    ShowWindow(handle(), SW_SHOWNORMAL);
    UpdateWindow(handle());
    SetFocus(control(stored::Controls_control::DateEdit));
  }

 protected:
  void on_command(int id) override {
    const wchar_t* item = id == ID_Controls_DeleteItem   ? L"DeleteItem"
                          : id == ID_Controls_RenameItem ? L"RenameItem"
                          : id == ID_Controls_UndoItem   ? L"UndoItem"
                                                         : nullptr;
    if (item != nullptr) {
      SetWindowTextW(handle(),
                     (std::wstring(stored::Controls_window.caption) + L": " + item).c_str());
    }
  }

  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_CLOSE) {
      PostQuitMessage(0);
      return 0;
    }
    return form::on_message(message, wparam, lparam);
  }

 private:
  HACCEL keys_;
};

}  // namespace
}  // namespace kvalmark::ui

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const INITCOMMONCONTROLSEX controls{
      sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  kvalmark::ui::TControlsForm window;
  window.show();
  return kvalmark::ui::run_event_loop(window.handle(), window.keys());
}
