#include "Unit1.hpp"

#include "ui_Unit1.h"

namespace kvalmark::ui {

TAboutBox1::TAboutBox1(QWidget* main_window)
    : modal_dialog(main_window), layout_(std::make_unique<Ui::TAboutBox1>()) {
  layout_->setupUi(this);
  Panel1 = layout_->Panel1;
  OKButton = layout_->OKButton;
  Label1 = layout_->Label1;
  label2 = layout_->label2;
  Label3 = layout_->Label3;
  Label4 = layout_->Label4;
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  fix_client_size(property("clientSize").toSize());
}

TAboutBox1::~TAboutBox1() = default;

}  // namespace kvalmark::ui
