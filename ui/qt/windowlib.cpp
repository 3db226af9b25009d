#include "windowlib.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

#include "application_title.hpp"
#include "layout_rules.hpp"
#include "version.hpp"

// The pictures live in a static library, so its resources are registered by hand.
static void register_pictures() { Q_INIT_RESOURCE(kvalmark); }

namespace kvalmark::ui {

QString application_title(const QString& program_file) {
  const std::u16string path = program_file.toStdU16String();
  QString name = QString::fromStdU16String(std::u16string(application_title_part<char16_t>(path)));
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString application_title() { return application_title(QCoreApplication::applicationFilePath()); }

void install_font_substitutes() {
  // Metric-compatible where Debian has a match, so the stored sizes still fit.
  QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("System"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Goudy Old Style"),
                            QStringLiteral("Goudy Bookletter 1911"));
}

void initialise_application(QApplication& app) {
  register_pictures();
  app.setApplicationName(application_title());
  app.setWindowIcon(QIcon(QStringLiteral(":/ui/kvalmark-icon.png")));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kvalmark::desktop_file_name));
  install_font_substitutes();
}

void show_error_box(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, application_title(), message + QLatin1Char('.'),
                  QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void set_hint(QWidget* widget, const QString& hint) {
  const std::u16string text = hint.toStdU16String();
  const std::u16string_view tooltip = hint_tooltip<char16_t>(text);
  widget->setToolTip(QString::fromStdU16String(std::u16string(tooltip)));
  widget->setStatusTip(tooltip.size() < text.size() ? hint.mid(int(tooltip.size()) + 1) : hint);
}

namespace {

class top_aligner : public QObject {
 public:
  top_aligner(QWidget* panel) : QObject(panel), panel_(panel) {
    panel->parentWidget()->installEventFilter(this);
    follow();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) follow();
    return false;
  }

 private:
  void follow() { panel_->setGeometry(0, 0, panel_->parentWidget()->width(), panel_->height()); }
  QWidget* panel_;
};

int scaled(int value, double factor) { return static_cast<int>(std::lround(value * factor)); }

}  // namespace

void align_to_top(QWidget* panel) { new top_aligner(panel); }

namespace {

const QScreen* screen_of(const QWidget* window) {
  const QScreen* screen = window->screen();
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

double device_pixel_ratio(const QWidget* window) {
  const QScreen* screen = screen_of(window);
  return screen == nullptr ? 1.0 : screen->devicePixelRatio();
}

double layout_scale(const QWidget* window) {
  const QScreen* screen = screen_of(window);
  return screen == nullptr ? 1.0 : screen->logicalDotsPerInch() / layout_dpi;
}

namespace {

void scale_font(QWidget* widget, double factor) {
  bool stored = false;
  const int height = widget->property("fontHeight").toInt(&stored);
  if (!stored) return;
  QFont font = widget->font();
  font.setPixelSize(font_pixel_height(height, factor));
  widget->setFont(font);
}

void scale_geometry(QWidget* control, double factor) {
  const QRect r = control->geometry();
  control->setGeometry(scaled(r.x(), factor), scaled(r.y(), factor), scaled(r.width(), factor),
                       scaled(r.height(), factor));
  if (auto* label = qobject_cast<QLabel*>(control); label && !label->pixmap().isNull()) {
    // Resized through its pixel ratio, so that where the screen's own
    // scaling makes up the factor the picture is drawn pixel for pixel.
    QPixmap picture = label->pixmap();
    picture.setDevicePixelRatio(picture.devicePixelRatio() / factor);
    label->setPixmap(picture);
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setIconSize(button->iconSize() * factor);
  }
}

// A label that sizes itself to its text must not lose the text's end to
// rounding; word-wrapped and fixed boxes keep their size.
void fit_to_text(QLabel* label) {
  if (label->property("autoSize").toBool() && label->width() < label->sizeHint().width()) {
    label->resize(label->sizeHint().width(), label->height());
  }
}

}  // namespace

void scale_layout(QWidget* window, double factor) {
  const bool same_size = std::abs(factor - 1.0) < 1e-6;
  scale_font(window, factor);
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->window() != window) continue;  // a dialog it owns scales itself
    scale_font(control, factor);
    if (!same_size) scale_geometry(control, factor);
    if (auto* label = qobject_cast<QLabel*>(control)) fit_to_text(label);
  }
}

}  // namespace kvalmark::ui
