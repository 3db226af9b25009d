/*
 * Builds a modal dialog from its stored layout and keeps its controls' handles, which the base
 * constructor must have made before the members look them up.
 */
#include "Unit1.hpp"

#include "Unit1_layout.hpp"

namespace kvalmark::ui {

TAboutBox1::TAboutBox1(HWND main_window)
    : modal_dialog(stored::Unit1_window, main_window),
      Panel1(control(stored::Unit1_control::Panel1)),
      OKButton(control(stored::Unit1_control::OKButton)),
      Label1(control(stored::Unit1_control::Label1)),
      label2(control(stored::Unit1_control::label2)),
      Label3(control(stored::Unit1_control::Label3)),
      Label4(control(stored::Unit1_control::Label4)) {}

}  // namespace kvalmark::ui
