#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"

namespace kvalmark::testing {

// Runs `action` on the next modal window as soon as one is showing, from the
// event loop that the modal window runs itself.
inline void on_next_modal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
}

// The program's three windows, created in start-up order, the main one shown.
struct program_windows {
  ui::dialogs dialogs;
  std::unique_ptr<ui::TSDIAppForm> form = std::make_unique<ui::TSDIAppForm>(dialogs);
  std::unique_ptr<ui::TAboutBox1> help = std::make_unique<ui::TAboutBox1>();
  std::unique_ptr<ui::TAboutBox2> about = std::make_unique<ui::TAboutBox2>();

  program_windows() {
    dialogs = {help.get(), about.get()};
    form->show();
  }
  ~program_windows() {
    about.reset();
    help.reset();
    form.reset();
  }
};

}  // namespace kvalmark::testing
