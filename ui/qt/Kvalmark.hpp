#pragma once

#include <QMainWindow>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;

namespace Ui {
class TSDIAppForm;
}

namespace kvalmark::ui {

class TAboutBox1;
class TAboutBox2;

// The main window: logo, instructions, the "Calculate rating" button, a menu
// and a tool bar with an exit button.
class TSDIAppForm : public QMainWindow {
  Q_OBJECT

 public:
  TSDIAppForm();
  ~TSDIAppForm() override;

  // The dialogs the Help menu opens, created after this window.
  void open_dialogs_with(TAboutBox1& help, TAboutBox2& about);

  QMenuBar* MainMenu;
  QMenu* FileMenu;
  QAction* ExitItem;
  QFrame* SpeedPanel;
  QToolButton* ExitBtn;
  QPushButton* Button1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QMenu* Hjlp1;
  QLabel* Label5;
  QAction* Hjlp2;
  QAction* Om1;
  QLabel* Image1;

  void ExitItemClick(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Hjlp2Click(QObject* Sender);
  void Om1Click(QObject* Sender);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void bind_events();

  std::unique_ptr<Ui::TSDIAppForm> layout_;
  TAboutBox1* AboutBox1_ = nullptr;
  TAboutBox2* AboutBox2_ = nullptr;
  bool shown_before_ = false;
};

}  // namespace kvalmark::ui
