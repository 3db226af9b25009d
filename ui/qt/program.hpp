#pragma once

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"

namespace kvalmark::ui {

// The program's three windows, created in start-up order and wired together:
// the main window first, then the Help and the About dialog, which it owns so
// that a window manager keeps them above it. Members are destroyed in reverse,
// so the dialogs go before the window they belong to.
class program {
 public:
  program();
  program(const program&) = delete;
  program& operator=(const program&) = delete;

  TSDIAppForm SDIAppForm;
  TAboutBox1 AboutBox1;
  TAboutBox2 AboutBox2;
};

}  // namespace kvalmark::ui
