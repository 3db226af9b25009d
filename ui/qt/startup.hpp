#pragma once

// What a window program does before Qt starts: answer --help and --version
// on a terminal, tell a user without a display where to go instead of
// letting Qt abort, and decide how the windows are scaled.

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

#include "windowlib.hpp"

class QApplication;

namespace kvalmark::ui {

enum class start_request { windows, help, version };

// The first of --help (-h) and --version (-V) before a "--"; every other
// argument is left to Qt.
start_request read_command_line(int argc, char** argv);

// Whether a window system may be reachable: false only where the platform
// Qt would pick needs an X or Wayland display and none is named.
bool display_named(int argc, char** argv);

// What a window program says on a terminal before Qt starts: its usage for
// --help, its name and version for --version, its line for a start without
// any display.
struct terminal_words {
  const char* usage;
  const char* version;
  const char* no_display;
};

// Answers --help and --version, or a start without any display, with the
// program's exit status; nothing where the windows are to open.
std::optional<int> answer_on_terminal(int argc, char** argv, const terminal_words& words);

namespace detail {
[[noreturn]] void give_up_starting(const char* line);
void pass_on_message(QtMsgType type, const QMessageLogContext& context, const QString& text);
}  // namespace detail

// A message handler for platform_start_guard: Qt's fatal failure prints the
// program's no-display line `Line` and ends it with status 1; every other
// message goes to stderr as Qt's own handler has it.
template <const char* Line>
void say_no_display(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) detail::give_up_starting(Line);
  detail::pass_on_message(type, context, text);
}

// For its lifetime, Qt's messages go to `handler` (say_no_display<...>), so
// that the failure to open its platform does not abort the program.
class platform_start_guard {
 public:
  explicit platform_start_guard(QtMessageHandler handler);
  ~platform_start_guard();
  platform_start_guard(const platform_start_guard&) = delete;
  platform_start_guard& operator=(const platform_start_guard&) = delete;
};

// Qt scales by whole device pixels only (rounding its factor down) and the
// rest of the screen's resolution stays in its logical resolution, from which
// the windows scale their stored layouts themselves. Must run before the
// application object exists.
void choose_scaling();

// What start-up needs of the program it starts.
struct program_start {
  QtMessageHandler on_start_message;  // say_no_display with the program's line
  void (*register_pictures)();        // its resources, which live in a static library
  desktop_identity identity;
};

// The application object as the programs and their window tests start it:
// the scaling chosen, the platform opened under platform_start_guard, and
// what every window relies on set up.
std::unique_ptr<QApplication> start_application(int& argc, char** argv,
                                                const program_start& program);

}  // namespace kvalmark::ui
