#pragma once

#include "windowlib.hpp"

namespace kvalmark::ui {

class TAboutBox1;
class TAboutBox2;

// The main window: logo, instructions, the "Calculate rating" button, a menu
// and a tool bar with an exit button.
class TSDIAppForm : public form {
 public:
  TSDIAppForm();

  // The dialogs the Help menu opens, created after this window.
  void open_dialogs_with(TAboutBox1& help, TAboutBox2& about);
  // Shows the window with the focus on the tool bar, which takes no key, so
  // that Enter does nothing until Tab has reached the button.
  void show();
  HACCEL keys() const { return keys_; }

  HMENU MainMenu;
  HMENU FileMenu;
  int ExitItem;
  HWND SpeedPanel;
  HWND ExitBtn;
  HWND Button1;
  HWND Label2;
  HWND Label3;
  HWND Label4;
  HMENU Hjlp1;
  HWND Label5;
  int Hjlp2;
  int Om1;
  HWND Image1;

  void ExitItemClick(HWND Sender);
  void Button1Click(HWND Sender);
  void Hjlp2Click(HWND Sender);
  void Om1Click(HWND Sender);

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_command(int id) override;
  SIZE client_size() const override;
  void lay_out() override;

 private:
  void align_tool_bar();

  HACCEL keys_;
  TAboutBox1* AboutBox1_ = nullptr;
  TAboutBox2* AboutBox2_ = nullptr;
};

}  // namespace kvalmark::ui
