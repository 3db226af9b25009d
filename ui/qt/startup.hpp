#pragma once

// What the window program does before Qt starts: answer --help and --version
// on a terminal, and tell a user without a display where to go instead of
// letting Qt abort.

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

}  // namespace kvalmark::ui
