#pragma once

#include "modaldialog.hpp"
#include "ui_Unit2.h"

namespace kvalmark::ui {

// The About dialog: name and version, the author's notice, a contact address.
// Its controls are the stored layout's, as uic makes them.
class TAboutBox2 : public modal_dialog, public Ui::TAboutBox2 {
  Q_OBJECT

 public:
  explicit TAboutBox2(QWidget* main_window = nullptr);

 private:
  void bind_events();
};

}  // namespace kvalmark::ui
