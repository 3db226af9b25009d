#include "Kvalmark.hpp"

#include <QApplication>
#include <QBitmap>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "Unit1.hpp"
#include "Unit2.hpp"
#include "calculation.hpp"
#include "windowlib.hpp"

namespace kvalmark::ui {
namespace {

// The exit-door bitmap holds the picture and its grey disabled twin side by
// side; its bottom-left pixel's colour is transparent.
QIcon exit_door_icon(const QString& file, const QWidget* window) {
  const QPixmap drawn = picture_for_screen(file, window);
  const QImage both = drawn.toImage();
  const QRgb transparent = both.pixel(0, both.height() - 1);
  auto picture = [&](int index) {
    const int side = both.height();
    QPixmap pixmap = QPixmap::fromImage(both.copy(index * side, 0, side, side));
    pixmap.setDevicePixelRatio(drawn.devicePixelRatio());
    pixmap.setMask(pixmap.createMaskFromColor(QColor(transparent)));
    return pixmap;
  };
  QIcon icon;
  icon.addPixmap(picture(0), QIcon::Normal);
  icon.addPixmap(picture(1), QIcon::Disabled);
  return icon;
}

}  // namespace

TSDIAppForm::TSDIAppForm() {
  setupUi(this);
  paint_tool_bar();
  align_tool_bar();
  const double factor = layout_scale(this);
  follow_anchors(this, factor);
  scale_layout(this, factor);
  fit_to_client(factor);
  bind_events();
}

void TSDIAppForm::paint_tool_bar() {
  QPalette button_face = SpeedPanel->palette();  // not the window's red
  button_face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  SpeedPanel->setPalette(button_face);
  ExitBtn->setIcon(exit_door_icon(ExitBtn->property("picture").toString(), this));
  set_hint(ExitBtn, ExitBtn->property("hint").toString());
}

void TSDIAppForm::align_tool_bar() { kvalmark::ui::align_tool_bar(SpeedPanel); }

void TSDIAppForm::fit_to_client(double factor) {
  // The window's own place and client size below the menu bar stay as
  // stored, in screen pixels. Above 120 pixels per inch that would cut off the
  // window's own controls, so there the client area grows to hold the scaled
  // layout.
  const QPoint place = property("storedPosition").toPoint();
  const QSize client_area = property("clientSize").toSize();
  const double ratio = device_pixel_ratio(this);
  auto on_screen = [ratio](int stored) { return static_cast<int>(std::lround(stored / ratio)); };
  auto laid_out = [factor](int stored) { return static_cast<int>(std::lround(stored * factor)); };
  auto client = [&](int stored) { return std::max(on_screen(stored), laid_out(stored)); };
  move(on_screen(place.x()), on_screen(place.y()));
  resize(client(client_area.width()), client(client_area.height()) + MainMenu->sizeHint().height());
}

void TSDIAppForm::bind_events() {
  connect(ExitItem, &QAction::triggered, this, [this] { ExitItemClick(ExitItem); });
  connect(ExitBtn, &QToolButton::clicked, this, [this] { ExitItemClick(ExitBtn); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
  connect(Hjlp2, &QAction::triggered, this, [this] { Hjlp2Click(Hjlp2); });
  connect(Om1, &QAction::triggered, this, [this] { Om1Click(Om1); });
}

void TSDIAppForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_before_) {
    shown_before_ = true;
    SpeedPanel->setFocus();  // the tool bar takes no key, so Enter does nothing yet
  }
}

void TSDIAppForm::ExitItemClick(QObject*) { close(); }

void TSDIAppForm::Button1Click(QObject*) {
  run_handler(this, [this] { calculaterating([this] { close(); }); });
}

void TSDIAppForm::open_dialogs_with(TAboutBox1& help, TAboutBox2& about) {
  AboutBox1_ = &help;
  AboutBox2_ = &about;
}

void TSDIAppForm::Hjlp2Click(QObject*) {
  if (AboutBox1_ != nullptr) AboutBox1_->exec();
}

void TSDIAppForm::Om1Click(QObject*) {
  if (AboutBox2_ != nullptr) AboutBox2_->exec();
}

}  // namespace kvalmark::ui
