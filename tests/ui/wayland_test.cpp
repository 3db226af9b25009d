// The windows on a Wayland compositor (tests/ui/weston.sh), where Qt draws the
// title bars itself, with minimise and maximise boxes whatever the flags, and
// where the compositor, not the program, places the windows.
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>
#include <optional>

#include "modaldialog.hpp"
#include "test_support.hpp"
#include "ui_test_support.hpp"

using namespace kvalmark::ui;
using namespace kvalmark::testing;

namespace {

// Kept as wayland-NAME-SCALE.png where KVALMARK_SHOT_DIR names a folder.
void keep_picture(const QImage& shot, const QString& name) {
  const QString folder = qEnvironmentVariable("KVALMARK_SHOT_DIR");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    shot.save(QDir(folder).filePath(QStringLiteral("wayland-%1-%2.png")
                                        .arg(name)
                                        .arg(qEnvironmentVariable("KVALMARK_WESTON_SCALE"))));
  }
}

// How many of the picture's pixels have exactly `colour`.
qsizetype pixels_of(const QImage& shot, QColor colour) {
  qsizetype count = 0;
  const QRgb wanted = colour.rgb();
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) count += shot.pixel(x, y) == wanted ? 1 : 0;
  }
  return count;
}

}  // namespace

class WaylandTest : public QObject {
  Q_OBJECT

 private:
  std::optional<program_windows> w_;

  QList<modal_dialog*> both() { return {w_->help, w_->about}; }

  // Shows `dialog` modally and does `act` to it once it is on the output.
  // Weston's headless output has no seat, so no window ever becomes active:
  // keys go to the widget that has the focus in its window.
  int exec_and(modal_dialog* dialog, std::function<void(modal_dialog*)> act) {
    bool exposed = false;
    on_next_modal([&, dialog, act](QWidget*) {
      exposed = QTest::qWaitForWindowExposed(dialog);
      act(dialog);
      QTimer::singleShot(3000, dialog, [dialog] {
        if (dialog->isVisible()) dialog->done(0);
      });
    });
    const int result = dialog->exec();
    [&] { QVERIFY(exposed); }();
    return result;
  }

  // The dialog's face shows on the output: at least half its client area more
  // of the face colour than `without` (the output without it) has.
  static bool shows(const QImage& shot, const QImage& without, modal_dialog* dialog) {
    const QColor face = dialog->palette().color(QPalette::Window);
    const double ratio = dialog->devicePixelRatioF();
    const double area = dialog->width() * ratio * dialog->height() * ratio;
    const qsizetype more = pixels_of(shot, face) - pixels_of(without, face);
    qInfo("%s: %lld more pixels of its face than without it, of %.0f",
          qPrintable(dialog->windowTitle()), static_cast<long long>(more), area);
    return more >= area / 2;
  }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(),
             qEnvironmentVariableIntValue("KVALMARK_WESTON_SCALE"));
  }

  void init() {
    w_.emplace();
    QVERIFY(QTest::qWaitForWindowExposed(w_->form));
  }

  void cleanup() { w_.reset(); }

  void windowsOpenWithEveryWordOnScreen_data() {
    QTest::addColumn<int>("dialog");
    QTest::newRow("help") << 0;
    QTest::newRow("about") << 1;
  }

  void windowsOpenWithEveryWordOnScreen() {
    QFETCH(int, dialog);
    modal_dialog* box = both()[dialog];
    const QImage main_alone = screenshot(QStringLiteral("main"));
    QVERIFY(!main_alone.isNull());
    QList<text_fit> fits = text_fits(w_->form);
    QStringList outside = controls_outside_their_parent(w_->form);
    QImage shot;
    const int got = exec_and(box, [&](modal_dialog* d) {
      fits += text_fits(d);
      outside += controls_outside_their_parent(d);
      const QString name = dialog == 0 ? QStringLiteral("help") : QStringLiteral("about");
      shot = screenshot(name);
      // Under load the compositor may show a large dialog a moment late.
      for (int more = 0; more < 4 && !shows(shot, main_alone, box); ++more) {
        shot = screenshot(name);
      }
      QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(got, 1);
    QStringList lost;
    for (const auto& fit : fits) {
      if (!fit.fits()) lost.append(fit.describe());
    }
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    QVERIFY(shows(shot, main_alone, box));
  }

  void mainWindowTakesNoInputWhileADialogIsOpen() {
    kvalmark::testing::working_directory dir;
    kvalmark::testing::write_file("RATING.TXT", kvalmark::testing::crlf_lines({"P", "1500", "#"}));
    bool blocked = false;
    exec_and(w_->help, [&](modal_dialog* d) {
      QWindow* main = w_->form->windowHandle();
      QTest::mouseClick(main, Qt::LeftButton, {},
                        w_->form->Button1->mapTo(w_->form, QPoint(10, 10)));
      QTest::keyClick(main, Qt::Key_X, Qt::AltModifier);
      blocked = holds_until_deadline(
          [&] {
            return w_->form->isVisible() && !kvalmark::testing::file_exists("RESULTAT.TXT") &&
                   QApplication::activeModalWidget() == d;
          },
          100);
      d->close();
    });
    QVERIFY(blocked);
    QTest::mouseClick(w_->form->Button1, Qt::LeftButton);
    QVERIFY(kvalmark::testing::file_exists("RESULTAT.TXT"));
  }

  void aMinimisedDialogComesBack_data() { windowsOpenWithEveryWordOnScreen_data(); }

  void aMinimisedDialogComesBack() {
    // Qt's title bar asks the compositor to minimise through the window, as
    // here; the compositor then keeps the surface out of sight for good.
    QFETCH(int, dialog);
    modal_dialog* box = both()[dialog];
    const QImage main_alone = screenshot(QStringLiteral("main"));
    bool back = false, modal = false;
    QImage shot;
    const int got = exec_and(box, [&](modal_dialog* d) {
      const left_screen_watch left(d);
      d->windowHandle()->setWindowState(Qt::WindowMinimized);
      back = wait_until(
          [&] { return left.seen() && d->isVisible() && d->windowHandle()->isExposed(); });
      modal = QApplication::activeModalWidget() == d;
      // The surface mapped anew shows once the compositor has drawn it.
      (void)wait_until([&] { return shows(shot = one_output_picture(), main_alone, box); });
      keep_picture(shot, QStringLiteral("%1-back").arg(d->objectName()));
      QTest::keyClick(d->focusWidget(), Qt::Key_Return);  // and works as before
    });
    QVERIFY(back);
    QVERIFY(modal);
    QVERIFY(shows(shot, main_alone, box));
    QCOMPARE(got, 1);
  }
};

KVALMARK_WINDOW_TEST_MAIN(WaylandTest)
#include "wayland_test.moc"
