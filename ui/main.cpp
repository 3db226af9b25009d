// Start-up: the three windows in order, the first becoming the main window,
// then the event loop until the main window closes.
#include <QApplication>

#include <cstdio>
#include <memory>

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "fileops.hpp"
#include "startup.hpp"
#include "version.hpp"
#include "windowlib.hpp"

int main(int argc, char** argv) {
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
  auto app = [&argc, argv] {
    const kvalmark::ui::platform_start_guard guard;
    return std::make_unique<QApplication>(argc, argv);
  }();
  kvalmark::ui::initialise_application(*app);
  kvalmark::ignore_file_signals();

  // The dialogs are the main window's children, so that a window manager
  // keeps them above it; they are destroyed first, before it would.
  kvalmark::ui::dialogs dialogs;
  auto SDIAppForm = std::make_unique<kvalmark::ui::TSDIAppForm>(dialogs);
  auto AboutBox1 = std::make_unique<kvalmark::ui::TAboutBox1>(SDIAppForm.get());
  auto AboutBox2 = std::make_unique<kvalmark::ui::TAboutBox2>(SDIAppForm.get());
  dialogs = {AboutBox1.get(), AboutBox2.get()};

  SDIAppForm->show();
  app->exec();
  return 0;  // however the program ends
}
