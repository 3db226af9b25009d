/*
 * Runs a form as a modal dialog with a message loop of its own. exec() disables the owner, shows
 * the window and pumps messages while result_ is zero; the handlers end the showing by setting
 * that field, and exec() returns it. The window is then hidden, not destroyed, so that it can be
 * shown again.
 */
#include "modaldialog.hpp"

#include <algorithm>

#include "windowlib_parts.hpp"

namespace kvalmark::ui {

using namespace parts;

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
  // Clamped at zero, so a dialog larger than the monitor starts at its top-left corner; 400 wide
  // on 1920 gives 760.
  const int left = std::max(0L, ((screen.right - screen.left) - (outer.right - outer.left)) / 2);
  const int top = std::max(0L, ((screen.bottom - screen.top) - (outer.bottom - outer.top)) / 2);
  SetWindowPos(handle(), nullptr, screen.left + left, screen.top + top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int modal_dialog::exec() {
  if (!placed_) {
    placed_ = true;
    centre_on_screen();
  }
  HWND owner = GetWindow(handle(), GW_OWNER);
  const focus_keeper focus;
  EnableWindow(owner, FALSE);
  ShowWindow(handle(), SW_SHOW);
  SetFocus(first_focus());
  // Cleared for each showing, or the last result would end the loop at once.
  result_ = 0;
  MSG message;
  while (result_ == 0) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(int(message.wParam));  // for the loop outside
      result_ = closed_by_frame;
      break;
    }
    if (!IsDialogMessageW(handle(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  const bool was_active = GetActiveWindow() == handle();
  // Enabled before the dialog goes, so that Windows hands it the activation.
  EnableWindow(owner, TRUE);
  ShowWindow(handle(), SW_HIDE);
  if (was_active) SetActiveWindow(owner);
  return result_;
}

LRESULT modal_dialog::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // IsDialogMessageW asks this to learn which button Enter presses.
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_CLOSE: result_ = closed_by_frame; return 0;
  }
  return form::on_message(message, wparam, lparam);
}

void modal_dialog::on_command(int id) {
  // Escape arrives as IDCANCEL, which no button of these dialogs has.
  if (id == IDOK) result_ = closed_by_ok;
}

}  // namespace kvalmark::ui
