#include "Unit2.hpp"

#include "ui_Unit2.h"

namespace kvalmark::ui {

TAboutBox2::TAboutBox2(QWidget* main_window)
    : modal_dialog(main_window), layout_(std::make_unique<Ui::TAboutBox2>()) {
  layout_->setupUi(this);
  OKButton = layout_->OKButton;
  info1 = layout_->info1;
  Label1 = layout_->Label1;
  Label2 = layout_->Label2;
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  fix_client_size(property("clientSize").toSize());
}

TAboutBox2::~TAboutBox2() = default;

}  // namespace kvalmark::ui
