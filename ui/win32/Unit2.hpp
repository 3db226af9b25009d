#pragma once

#include "modaldialog.hpp"

namespace kvalmark::ui {

// The About dialog: name and version, the author's notice, a contact address.
class TAboutBox2 : public modal_dialog {
 public:
  explicit TAboutBox2(HWND main_window);

  HWND OKButton;
  HWND info1;
  HWND Label1;
  HWND Label2;
};

}  // namespace kvalmark::ui
