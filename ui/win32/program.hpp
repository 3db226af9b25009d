#pragma once

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"

namespace kvalmark::ui {

// The program's three windows, created in start-up order and wired together:
// the main window first, then the Help and the About dialog, which it owns.
// Members are destroyed in reverse, so the dialogs go before their owner.
class program {
 public:
  program();
  program(const program&) = delete;
  program& operator=(const program&) = delete;

  // Shows the main window and runs the event loop until it closes; returns
  // the exit code.
  int run();

  TSDIAppForm SDIAppForm;
  TAboutBox1 AboutBox1;
  TAboutBox2 AboutBox2;
};

}  // namespace kvalmark::ui
