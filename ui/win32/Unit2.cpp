#include "Unit2.hpp"

#include "Unit2_layout.hpp"

namespace kvalmark::ui {

TAboutBox2::TAboutBox2(HWND main_window)
    : modal_dialog(stored::Unit2_window, main_window),
      OKButton(control("OKButton")),
      info1(control("info1")),
      Label1(control("Label1")),
      Label2(control("Label2")) {}

}  // namespace kvalmark::ui
