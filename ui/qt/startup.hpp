#pragma once

// What the window program does before Qt starts: answer --help and --version
// on a terminal, tell a user without a display where to go instead of
// letting Qt abort, and decide how the windows are scaled.

#include <memory>

class QApplication;

namespace kvalmark::ui {

enum class start_request { windows, help, version };

// The first of --help (-h) and --version (-V) before a "--"; every other
// argument is left to Qt.
start_request read_command_line(int argc, char** argv);

// The text printed for --help.
const char* usage_text();

// The line for a start without any display.
inline constexpr const char* no_display_message =
    "kvalmark: no display could be opened; kvalmark-cli does the same run on a terminal.\n";

// Whether a window system may be reachable: false only where the platform
// Qt would pick needs an X or Wayland display and none is named.
bool display_named(int argc, char** argv);

// For its lifetime, Qt's fatal failure to open its platform prints the
// no-display line and ends the program with status 1 instead of aborting.
class platform_start_guard {
 public:
  platform_start_guard();
  ~platform_start_guard();
  platform_start_guard(const platform_start_guard&) = delete;
  platform_start_guard& operator=(const platform_start_guard&) = delete;
};

// Qt scales by whole device pixels only (rounding its factor down) and the
// rest of the screen's resolution stays in its logical resolution, from which
// the windows scale their stored layouts themselves. Must run before the
// application object exists.
void choose_scaling();

// The application object as the program and its window tests start it: the
// scaling chosen, the platform opened under platform_start_guard, and what
// every window relies on set up.
std::unique_ptr<QApplication> start_application(int& argc, char** argv);

}  // namespace kvalmark::ui
