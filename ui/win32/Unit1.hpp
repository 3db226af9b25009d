#pragma once

#include "modaldialog.hpp"

namespace kvalmark::ui {

// The Help dialog: how the rating file is laid out.
class TAboutBox1 : public modal_dialog {
 public:
  explicit TAboutBox1(HWND main_window);

  HWND Panel1;
  HWND OKButton;
  HWND Label1;
  HWND label2;
  HWND Label3;
  HWND Label4;
};

}  // namespace kvalmark::ui
