#pragma once

#include "modaldialog.hpp"
#include "ui_Unit1.h"

namespace kvalmark::ui {

// The Help dialog: how the rating file is laid out.
// Its controls are the stored layout's, as uic makes them.
class TAboutBox1 : public modal_dialog, public Ui::TAboutBox1 {
  Q_OBJECT

 public:
  explicit TAboutBox1(QWidget* main_window = nullptr);

 private:
  void bind_events();
};

}  // namespace kvalmark::ui
