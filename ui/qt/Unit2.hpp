#pragma once

#include <QDialog>
#include <memory>

#include "modaldialog.hpp"

class QFrame;
class QLabel;
class QPushButton;

namespace Ui {
class TAboutBox2;
}

namespace kvalmark::ui {

// The About dialog: name and version, the author's notice, a contact address.
class TAboutBox2 : public modal_dialog {
  Q_OBJECT

 public:
  explicit TAboutBox2(QWidget* main_window = nullptr);
  ~TAboutBox2() override;

  QPushButton* OKButton;
  QLabel* info1;
  QLabel* Label1;
  QLabel* Label2;

 private:
  std::unique_ptr<Ui::TAboutBox2> layout_;
};

}  // namespace kvalmark::ui
