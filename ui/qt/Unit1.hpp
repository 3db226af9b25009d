#pragma once

#include <QDialog>
#include <memory>

#include "modaldialog.hpp"

class QFrame;
class QLabel;
class QPushButton;

namespace Ui {
class TAboutBox1;
}

namespace kvalmark::ui {

// The Help dialog: how the rating file is laid out.
class TAboutBox1 : public modal_dialog {
  Q_OBJECT

 public:
  explicit TAboutBox1(QWidget* main_window = nullptr);
  ~TAboutBox1() override;

  QFrame* Panel1;
  QPushButton* OKButton;
  QLabel* Label1;
  QLabel* label2;
  QLabel* Label3;
  QLabel* Label4;

 private:
  std::unique_ptr<Ui::TAboutBox1> layout_;
};

}  // namespace kvalmark::ui
