#pragma once

#include "windowlib.hpp"

namespace kvalmark::ui {

// A fixed-size dialog shown modally: centred on the screen at its first
// showing only, closed by its default button (result 1) or by the close box
// or Alt+F4 (result 2); Escape does nothing, as there is no cancel button.
class modal_dialog : public form {
 public:
  static constexpr int closed_by_ok = 1;
  static constexpr int closed_by_frame = 2;

  modal_dialog(const stored::window& layout, HWND main_window);
  int exec();

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_command(int id) override;
  // Ends the showing with `result`.
  void close(int result) { result_ = result; }
  // The control that has the focus when the dialog shows: its default button.
  virtual HWND first_focus() const { return GetDlgItem(handle(), IDOK); }

 private:
  void centre_on_screen();
  bool placed_ = false;
  int result_ = 0;
};

}  // namespace kvalmark::ui
