/*
 * Builds a modal dialog from its stored layout, sized as stored; OKButton closes it as accepted.
 */
#include "Unit1.hpp"

namespace kvalmark::ui {

TAboutBox1::TAboutBox1(QWidget* main_window) : modal_dialog(main_window) {
  setupUi(this);
  fit_to_client(property("clientSize").toSize());
  bind_events();
}

void TAboutBox1::bind_events() { connect(OKButton, &QPushButton::clicked, this, &QDialog::accept); }

}  // namespace kvalmark::ui
