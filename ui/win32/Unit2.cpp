/*
 * Builds a second modal dialog the same way, each handle coming from this window's own layout, as
 * control() demands.
 */
#include "Unit2.hpp"

#include "Unit2_layout.hpp"

namespace kvalmark::ui {

TAboutBox2::TAboutBox2(HWND main_window)
    : modal_dialog(stored::Unit2_window, main_window),
      OKButton(control(stored::Unit2_control::OKButton)),
      info1(control(stored::Unit2_control::info1)),
      Label1(control(stored::Unit2_control::Label1)),
      Label2(control(stored::Unit2_control::Label2)) {}

}  // namespace kvalmark::ui
