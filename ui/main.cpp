// Start-up: the three windows in order, the first becoming the main window,
// then the event loop until the main window closes.
#include <QApplication>

#include <memory>

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "windowlib.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kvalmark::ui::initialise_application(app);

  kvalmark::ui::dialogs dialogs;
  auto SDIAppForm = std::make_unique<kvalmark::ui::TSDIAppForm>(dialogs);
  auto AboutBox1 = std::make_unique<kvalmark::ui::TAboutBox1>();
  auto AboutBox2 = std::make_unique<kvalmark::ui::TAboutBox2>();
  dialogs = {AboutBox1.get(), AboutBox2.get()};

  SDIAppForm->show();
  app.exec();
  return 0;  // however the program ends
}
