#include "program.hpp"

namespace kvalmark::ui {

program::program() : AboutBox1(&SDIAppForm), AboutBox2(&SDIAppForm) {
  SDIAppForm.open_dialogs_with(AboutBox1, AboutBox2);
}

}  // namespace kvalmark::ui
