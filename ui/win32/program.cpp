/*
 * Hands both dialogs to the main window that owns them, then runs its event loop.
 */
#include "program.hpp"

namespace kvalmark::ui {

program::program() : AboutBox1(SDIAppForm.handle()), AboutBox2(SDIAppForm.handle()) {
  SDIAppForm.open_dialogs_with(AboutBox1, AboutBox2);
}

int program::run() {
  SDIAppForm.show();
  return run_event_loop(SDIAppForm.handle(), SDIAppForm.keys());
}

}  // namespace kvalmark::ui
