// The stored colours as the screen shows them, whatever the desktop's theme:
// every text against what is behind it, and the focus on the button.
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "ui_test_support.hpp"

using namespace kvalmark::ui;
using namespace kvalmark::testing;

namespace {

// Relative luminance, from 0 for black to 1 for white: each sRGB channel is made linear before the
// weighted sum.
double luminance(QColor c) {
  auto linear = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The contrast ratio, the same in either order of the colours: 1 for equal ones, and 1.05 / 0.05 =
// 21 for black on white.
double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The screen pixels of `widget`'s rectangle `r`.
QImage pixels_of(const QImage& shot, const QWidget* widget, QRect r) {
  // Widget coordinates are device-independent while the shot is in screen pixels, so both corner
  // and size are multiplied by the ratio.
  const double ratio = widget->devicePixelRatioF();
  const QPoint corner = widget->mapToGlobal(r.topLeft()) * ratio;
  return shot.copy(QRect(corner, r.size() * ratio));
}

// What is behind a text (the commonest colour of its box) and how far its
// most distant pixel, the core of a stroke, stands from that.
struct measured {
  QColor behind, text;
  double ratio;
};

measured measure(const QImage& area) {
  QHash<QRgb, int> count;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) ++count[area.pixel(x, y)];
  }
  QRgb behind = 0;
  // Starting below zero lets the first colour counted win; on a tie the one met first stays.
  int most = -1;
  for (auto it = count.cbegin(); it != count.cend(); ++it) {
    if (it.value() > most) std::tie(behind, most) = std::pair{it.key(), it.value()};
  }
  // An area of a single colour keeps this start: text equal to what is behind it at 1:1, which
  // expect_readable reports as faint.
  measured m{QColor(behind), QColor(behind), 1.0};
  for (auto it = count.cbegin(); it != count.cend(); ++it) {
    const double r = contrast(QColor(it.key()), m.behind);
    if (r > m.ratio) m = {m.behind, QColor(it.key()), r};
  }
  return m;
}

// Looks for the platform theme's library among the files mapped into this process; false as well
// when the map cannot be opened.
bool gtk_theme_loaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqgtk3.so");
}

}  // namespace

class ColoursTest : public QObject {
  Q_OBJECT

 private:
  // Filled by init and emptied by cleanup, so each test starts with new windows and no focus or
  // dialog state from the one before.
  std::optional<program_windows> w_;

  static void expect_readable(const QImage& shot, const QList<QWidget*>& texts) {
    QStringList faint;
    for (QWidget* widget : texts) {
      const QRect box = qobject_cast<QPushButton*>(widget)
                            ? widget->rect().adjusted(6, 6, -6, -6)  // the face, not the frame
                            : widget->rect();
      const measured m = measure(pixels_of(shot, widget, box));
      const QString line = QStringLiteral("%1: %2 on %3, %4:1")
                               .arg(widget->objectName(), m.text.name(), m.behind.name())
                               .arg(m.ratio, 0, 'f', 2);
      qInfo("%s", qPrintable(line));
      // Pure red on white, about 4.0:1, would be faint. Faint texts are gathered first, so that
      // one failure names them all.
      if (m.ratio < 4.5) faint.append(line);
    }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
  }

 private slots:
  void init() {
    w_.emplace();
    QVERIFY(wait_until_active(w_->form));
  }

  void cleanup() { w_.reset(); }

  void themeAsAsked() {
    // The run under the dark theme really has it loaded.
    if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QStringLiteral("gtk3")) {
      QVERIFY(gtk_theme_loaded());
    }
    QCOMPARE(qApp->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Guards against a dark button colour: a grey of 240 in each channel gives about 0.87.
    QVERIFY(luminance(qApp->palette().color(QPalette::Button)) > 0.7);
  }

  void mainWindowTextsStandOut() {
    const QImage shot = screenshot(QStringLiteral("colours-main"));
    expect_readable(shot, {w_->form->Label2, w_->form->Label3, w_->form->Label4, w_->form->Label5,
                           w_->form->Button1, w_->form->MainMenu});
  }

  void dialogTextsStandOut_data() {
    QTest::addColumn<int>("dialog");
    QTest::newRow("help") << 0;
    QTest::newRow("about") << 1;
  }

  void dialogTextsStandOut() {
    QFETCH(int, dialog);
    // The cast gives both branches the common type QDialog*.
    QDialog* box = dialog == 0 ? static_cast<QDialog*>(w_->help) : w_->about;
    QImage shot;
    // Set up before exec, which blocks until the dialog closes; the shot has to be taken from
    // inside that call.
    on_next_modal([&](QWidget* modal) {
      wait_until_active(modal);
      shot = screenshot(dialog == 0 ? QStringLiteral("colours-help")
                                    : QStringLiteral("colours-about"));
      // Ends the exec below; without it the test would hang there.
      modal->close();
    });
    box->exec();
    QList<QWidget*> texts;
    for (QLabel* label : box->findChildren<QLabel*>()) texts.append(label);
    texts.append(box->findChild<QPushButton*>(QStringLiteral("OKButton")));
    expect_readable(shot, texts);
  }

  void focusFrameOnTheButtonStandsOutFromTheRed() {
    QPushButton* button = w_->form->Button1;
    const QColor red(255, 0, 0);
    auto edges = [&](const QImage& shot) {
      // The button's outermost ring of screen pixels, at the middle of each side.
      const QImage ring = pixels_of(shot, button, button->rect());
      const int w = ring.width(), h = ring.height();
      // The last pixel of a side is at w - 1 or h - 1. The middles keep clear of the corners,
      // where a frame may be rounded.
      return QList<QColor>{ring.pixelColor(w / 2, 0), ring.pixelColor(w / 2, h - 1),
                           ring.pixelColor(0, h / 2), ring.pixelColor(w - 1, h / 2)};
    };
    // This shot has to come before the Tab key, which moves the focus to the button.
    const QList<QColor> without = edges(screenshot(QStringLiteral("focus-off")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button);
    const QList<QColor> with = edges(screenshot(QStringLiteral("focus-on")));
    for (int i = 0; i < 4; ++i) {
      qInfo("side %d: %s without focus (%.2f:1), %s with it (%.2f:1)", i,
            qPrintable(without[i].name()), contrast(without[i], red), qPrintable(with[i].name()),
            contrast(with[i], red));
      // Against red, with a luminance of 0.2126, black reaches 0.2626 / 0.05, about 5.3, and white
      // 1.05 / 0.2626, about 4.0, so either would pass.
      QVERIFY(contrast(with[i], red) >= 3.0);
    }
    QVERIFY(without != with);  // the frame is the focus's, not the button's own
  }
};

KVALMARK_WINDOW_TEST_MAIN(ColoursTest)
#include "colours_test.moc"
