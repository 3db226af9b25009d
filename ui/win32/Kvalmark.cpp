#include "Kvalmark.hpp"

#include <algorithm>

#include "Kvalmark_layout.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "calculation.hpp"

namespace kvalmark::ui {

TSDIAppForm::TSDIAppForm()
    : form(stored::Kvalmark_window, nullptr, WS_OVERLAPPEDWINDOW, WS_EX_CONTROLPARENT),
      MainMenu(GetMenu(handle())),
      FileMenu(GetSubMenu(MainMenu, 0)),
      ExitItem(ID_Kvalmark_ExitItem),
      SpeedPanel(control(stored::Kvalmark_control::SpeedPanel)),
      ExitBtn(control(stored::Kvalmark_control::ExitBtn)),
      Button1(control(stored::Kvalmark_control::Button1)),
      Label2(control(stored::Kvalmark_control::Label2)),
      Label3(control(stored::Kvalmark_control::Label3)),
      Label4(control(stored::Kvalmark_control::Label4)),
      Hjlp1(GetSubMenu(MainMenu, 1)),
      Label5(control(stored::Kvalmark_control::Label5)),
      Hjlp2(ID_Kvalmark_Hjlp2),
      Om1(ID_Kvalmark_Om1),
      Image1(control(stored::Kvalmark_control::Image1)),
      keys_(LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KEYS_Kvalmark))) {
  fit_to_client();
  align_tool_bar();
}

void TSDIAppForm::open_dialogs_with(TAboutBox1& help, TAboutBox2& about) {
  AboutBox1_ = &help;
  AboutBox2_ = &about;
}

void TSDIAppForm::show() {
  ShowWindow(handle(), SW_SHOWNORMAL);
  UpdateWindow(handle());
  SetFocus(SpeedPanel);
}

SIZE TSDIAppForm::client_size() const {
  // The window keeps its stored client size in screen pixels; above 120
  // pixels per inch that would cut off its own controls, so there it grows
  // to hold the scaled layout.
  const SIZE laid_out = form::client_size();
  return {std::max(LONG(layout().client_width), laid_out.cx),
          std::max(LONG(layout().client_height), laid_out.cy)};
}

void TSDIAppForm::lay_out() {
  form::lay_out();
  align_tool_bar();
}

void TSDIAppForm::align_tool_bar() {
  // The tool bar follows the window's width along its top edge.
  RECT client;
  GetClientRect(handle(), &client);
  RECT bar;
  GetWindowRect(SpeedPanel, &bar);
  SetWindowPos(SpeedPanel, nullptr, 0, 0, client.right, bar.bottom - bar.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TSDIAppForm::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE: align_tool_bar(); break;
    case DM_GETDEFID:
      // No default button: Enter presses the button that has the focus, if any.
      if (GetFocus() == Button1) return MAKELRESULT(ID_Kvalmark_Button1, DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      // Back to the control that had the focus, after another program.
      if (keep_focus(wparam)) return 0;
      break;
    case WM_CLOSE:
      // As the main window, closing it ends the program; the windows go when
      // the program object does.
      PostQuitMessage(0);
      return 0;
  }
  return form::on_message(message, wparam, lparam);
}

void TSDIAppForm::on_command(int id) {
  if (id == ExitItem) ExitItemClick(nullptr);
  if (id == ID_Kvalmark_ExitBtn) ExitItemClick(ExitBtn);
  if (id == ID_Kvalmark_Button1) Button1Click(Button1);
  if (id == Hjlp2) Hjlp2Click(nullptr);
  if (id == Om1) Om1Click(nullptr);
}

void TSDIAppForm::ExitItemClick(HWND) { PostMessageW(handle(), WM_CLOSE, 0, 0); }

void TSDIAppForm::Button1Click(HWND) {
  run_handler(handle(), [this] { calculaterating([this] { ExitItemClick(nullptr); }); });
}

void TSDIAppForm::Hjlp2Click(HWND) {
  if (AboutBox1_ != nullptr) AboutBox1_->exec();
}

void TSDIAppForm::Om1Click(HWND) {
  if (AboutBox2_ != nullptr) AboutBox2_->exec();
}

}  // namespace kvalmark::ui
