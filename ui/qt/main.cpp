// Start-up: the three windows in order, the first becoming the main window,
// then the event loop until the main window closes.
#include <QApplication>

#include <cstdio>

#include "fileops.hpp"
#include "program.hpp"
#include "program_identity.hpp"
#include "startup.hpp"

int main(int argc, char** argv) {
  // Before anything opens a descriptor: Qt's display connection among them.
  if (!kvalmark::open_standard_streams()) return 1;
  using kvalmark::ui::start_request;
  switch (kvalmark::ui::read_command_line(argc, argv)) {
    case start_request::help: std::fputs(kvalmark::ui::usage_text(), stdout); return 0;
    case start_request::version: std::printf("%s\n", kvalmark::program_version_text); return 0;
    case start_request::windows: break;
  }
  if (!kvalmark::ui::display_named(argc, argv)) {
    std::fputs(kvalmark::ui::no_display_message, stderr);
    return 1;
  }
  const auto app = kvalmark::ui::start_application(argc, argv);
  kvalmark::ignore_file_signals();

  kvalmark::ui::program windows;
  windows.SDIAppForm.show();
  app->exec();
  return 0;  // however the program ends
}
