#pragma once

#include <QPushButton>

#include "modaldialog.hpp"
#include "ui_GamesAbout.h"
#include "ui_GamesHelp.h"

namespace kvalmark::ui {

// A dialog of texts and an OK button, its controls the stored layout's as
// uic makes them.
template <typename Layout>
class text_dialog : public modal_dialog, public Layout {
 public:
  explicit text_dialog(QWidget* main_window = nullptr) : modal_dialog(main_window) {
    this->setupUi(this);
    fit_to_client(this->property("clientSize").toSize());
    bind_events();
  }

 private:
  void bind_events() {
    QObject::connect(this->OKButton, &QPushButton::clicked, this, &QDialog::accept);
  }
};

// The games program's Help: how a period's games are kept in it.
using TGamesHelpForm = text_dialog<Ui::TGamesHelpForm>;
// Its About box: its name and version, the copyright, where to write.
using TGamesAboutForm = text_dialog<Ui::TGamesAboutForm>;

}  // namespace kvalmark::ui
