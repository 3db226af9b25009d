#pragma once

#include <QMainWindow>

#include "ui_Kvalmark.h"

namespace kvalmark::ui {

class TAboutBox1;
class TAboutBox2;

// The main window: logo, instructions, the "Calculate rating" button, a menu
// and a tool bar with an exit button. Its controls are the stored layout's,
// as uic makes them (MainMenu, SpeedPanel, Button1, ...).
class TSDIAppForm : public QMainWindow, public Ui::TSDIAppForm {
  Q_OBJECT

 public:
  TSDIAppForm();

  // The dialogs the Help menu opens, created after this window.
  void open_dialogs_with(TAboutBox1& help, TAboutBox2& about);

  void ExitItemClick(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Hjlp2Click(QObject* Sender);
  void Om1Click(QObject* Sender);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void paint_tool_bar();
  void align_tool_bar();
  void fit_to_client(double factor);
  void bind_events();

  TAboutBox1* AboutBox1_ = nullptr;
  TAboutBox2* AboutBox2_ = nullptr;
  bool shown_before_ = false;
};

}  // namespace kvalmark::ui
