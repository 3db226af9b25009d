/*
 * Sets up a modal dialog from its stored layout and size, which OKButton closes as accepted.
 */
#include "Unit2.hpp"

namespace kvalmark::ui {

TAboutBox2::TAboutBox2(QWidget* main_window) : modal_dialog(main_window) {
  setupUi(this);
  fit_to_client(property("clientSize").toSize());
  bind_events();
}

void TAboutBox2::bind_events() { connect(OKButton, &QPushButton::clicked, this, &QDialog::accept); }

}  // namespace kvalmark::ui
