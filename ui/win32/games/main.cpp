// Start-up: the common controls, the windows in order, the first becoming
// the main window, then the event loop until the main window closes.
#include <windows.h>

#include <commctrl.h>

#include "program.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const INITCOMMONCONTROLSEX controls{
      sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  kvalmark::ui::games_program windows;
  return windows.run();
}
