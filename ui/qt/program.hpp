#pragma once

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "startup.hpp"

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

// The text printed for --help.
const char* usage_text();

// The line for a start without any display.
inline constexpr char no_display_message[] =
    "kvalmark: no display could be opened; kvalmark-cli does the same run on a terminal.\n";

// What start-up needs of this program: its no-display line, its pictures,
// its icon and desktop entry.
const program_start& kvalmark_start();

}  // namespace kvalmark::ui
