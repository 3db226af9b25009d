// Start-up: the common controls and the carried font, the three windows in
// order, the first becoming the main window, then the event loop until the
// main window closes.
#include <windows.h>

#include <commctrl.h>

#include "program.hpp"
#include "windowlib.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const INITCOMMONCONTROLSEX controls{
      sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  const kvalmark::ui::carried_font font;
  kvalmark::ui::program windows;
  return windows.run();
}
