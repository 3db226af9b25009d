#pragma once

// The window tests of kvalmark's own windows: the helpers every window test
// uses, and kvalmark's windows as start-up makes them.

#include <memory>

#include "program.hpp"
#include "window_test_support.hpp"

// A window test of kvalmark's windows: Qt started as kvalmark starts it.
#define KVALMARK_WINDOW_TEST_MAIN(TestObject) \
  KVALMARK_PROGRAM_TEST_MAIN(TestObject, kvalmark::ui::kvalmark_start())

namespace kvalmark::testing {

// The program's windows as start-up creates and wires them, the main one shown.
struct program_windows {
  std::unique_ptr<ui::program> windows = std::make_unique<ui::program>();
  ui::TSDIAppForm* form = &windows->SDIAppForm;
  ui::TAboutBox1* help = &windows->AboutBox1;
  ui::TAboutBox2* about = &windows->AboutBox2;

  program_windows() { form->show(); }
};

}  // namespace kvalmark::testing
