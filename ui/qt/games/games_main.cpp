// Start-up: the book and the windows in order, the first becoming the main
// window, then the event loop until the main window closes.
#include <QApplication>

#include "fileops.hpp"
#include "games_program.hpp"
#include "program_identity.hpp"
#include "startup.hpp"

int main(int argc, char** argv) {
  // Before anything opens a descriptor: Qt's display connection among them.
  if (!kvalmark::open_standard_streams()) return 1;
  if (const auto answered = kvalmark::ui::answer_on_terminal(
          argc, argv,
          {kvalmark::ui::games_usage_text(), kvalmark::games_version_text,
           kvalmark::ui::games_no_display_message})) {
    return *answered;
  }
  const auto app = kvalmark::ui::start_application(argc, argv, kvalmark::ui::games_start());
  kvalmark::ignore_file_signals();

  kvalmark::ui::games_program windows(kvalmark::system_fileops());
  windows.GamesForm.show();
  app->exec();
  return 0;  // however the program ends
}
