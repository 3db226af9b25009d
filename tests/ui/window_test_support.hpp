#pragma once

// What every window test uses, of either window program: its main, the
// stated identity, waiting for the window system, the texts in their boxes,
// screenshots.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "startup.hpp"

// A window test's main: Qt started as the program `start` names starts it
// (kvalmark_start(), ...), with its scaling, rather than as QTEST_MAIN would
// (which also fixes 96 dpi). The arguments of the form NAME=VALUE state the
// program's identity as the build has it (stated_identity), the rest are
// QTest's.
#define KVALMARK_PROGRAM_TEST_MAIN(TestObject, start)                      \
  int main(int argc, char** argv) {                                        \
    kvalmark::testing::take_stated_identity(argc, argv);                   \
    const auto app = kvalmark::ui::start_application(argc, argv, (start)); \
    TestObject test;                                                       \
    QTEST_SET_MAIN_SOURCE_PATH                                             \
    return QTest::qExec(&test, argc, argv);                                \
  }

namespace kvalmark::testing {

// What the build says the program is (caption=..., desktop-id=...), given on
// the test's command line, so that the windows are checked against the
// build's statement rather than against the program's own constants.
inline std::map<QString, QString>& stated_identities() {
  static std::map<QString, QString> stated;
  return stated;
}
inline void take_stated_identity(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    const auto equals = argument.indexOf('=');
    if (!argument.startsWith('-') && equals > 0) {
      stated_identities()[argument.left(equals)] = argument.mid(equals + 1);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
}
// The stated value of `name`; a test run without it fails rather than
// compares with nothing.
inline QString stated_identity(const char* name) {
  const auto it = stated_identities().find(QString::fromLatin1(name));
  if (it == stated_identities().end()) qFatal("the test was not given %s=...", name);
  return it->second;
}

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

// The one way the window tests wait for the window system: polling for what
// they wait for, up to a deadline, never a fixed pause, which a busy machine
// outlasts. Whether it came.
template <typename Condition>
[[nodiscard]] bool wait_until(Condition condition, int deadline_ms = 5000) {
  return QTest::qWaitFor(condition, deadline_ms);
}

// The same helper for what must not happen: polls that `condition` still
// holds, up to the deadline, and answers false the moment it breaks, so a
// wrong reaction fails the test as soon as it shows.
template <typename Condition>
[[nodiscard]] bool holds_until_deadline(Condition condition, int deadline_ms) {
  return !wait_until([&] { return !condition(); }, deadline_ms);
}

// Waits until `window` is the application's active window: the window
// manager has given it the focus and Qt has handled that, so keys reach it.
inline bool wait_until_active(QWidget* window) {
  return wait_until([window] { return QApplication::activeWindow() == window; });
}

// A picture that `take` makes once it has stayed the same for `still_ms`:
// the window manager, the compositor and the windows have finished drawing.
inline QImage steady_picture(const std::function<QImage()>& take, int still_ms = 150) {
  QImage last = take();
  QElapsedTimer unchanged;
  unchanged.start();
  (void)wait_until([&] {
    QImage now = take();
    if (now != last) {
      last = std::move(now);
      unchanged.restart();
    }
    return unchanged.elapsed() >= still_ms;
  });
  return last;
}

// Whether a window has left the screen since the watch began: hidden,
// unmapped or no longer active, as a window minimised is before it comes
// back.
class left_screen_watch : public QObject {
 public:
  explicit left_screen_watch(QWidget* window) {
    window->installEventFilter(this);
    if (window->windowHandle()) window->windowHandle()->installEventFilter(this);
  }
  bool seen() const { return seen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Hide:
      case QEvent::WindowDeactivate: seen_ = true; break;
      case QEvent::Expose:
        if (auto* window = qobject_cast<QWindow*>(watched); window && !window->isExposed()) {
          seen_ = true;
        }
        break;
      default: break;
    }
    return false;
  }

 private:
  bool seen_ = false;
};

// The screen as the tests see it: stored layouts are in pixels at 120 dpi.
struct screen_scale {
  const QScreen* screen = QGuiApplication::primaryScreen();
  double logical_dpi = screen->logicalDotsPerInch();
  double ratio = screen->devicePixelRatio();
  double layout = logical_dpi / 120.0;
  // Pixels per inch on the screen itself.
  double physical_dpi() const { return logical_dpi * ratio; }

  int laid_out(int stored) const { return static_cast<int>(std::lround(stored * layout)); }
  QRect laid_out(const QRect& r) const {
    return {laid_out(r.x()), laid_out(r.y()), laid_out(r.width()), laid_out(r.height())};
  }
  // A stored length kept in screen pixels.
  int on_screen(int stored) const { return static_cast<int>(std::lround(stored / ratio)); }
  // A stored character height in whole logical pixels, never rounded up.
  int font_pixels(int stored) const {
    return stored * static_cast<int>(std::lround(logical_dpi)) / 120;
  }
};

// The Xft.dpi the desktop was started with (tests/ui/desktop.sh), or 0.
inline int desktop_dpi() { return qEnvironmentVariableIntValue("KVALMARK_DESKTOP_DPI"); }

// What a control's text needs against what its box gives, in logical pixels.
struct text_fit {
  QString control;
  int needed_width, width, needed_height, height;
  bool fits() const { return needed_width <= width && needed_height <= height; }
  QString describe() const {
    return QStringLiteral("%1 needs %2 x %3 of %4 x %5")
        .arg(control)
        .arg(needed_width)
        .arg(needed_height)
        .arg(width)
        .arg(height);
  }
};

// Every text of `window` measured as it is laid out on this screen: a
// word-wrapped label at its width, any other label and each push button on
// one line, the button inside the frame its style draws.
inline QList<text_fit> text_fits(QWidget* window) {
  QList<text_fit> fits;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->text().isEmpty() || label->window() != window) continue;
    const QRect box = label->contentsRect();
    if (label->wordWrap()) {
      const QRect wrapped = label->fontMetrics().boundingRect(QRect(0, 0, box.width(), 100000),
                                                              Qt::TextWordWrap, label->text());
      fits.append({label->objectName(), wrapped.width(), box.width(),
                   label->heightForWidth(label->width()), label->height()});
    } else {
      const QRect text = label->fontMetrics().boundingRect(label->text());
      fits.append({label->objectName(), label->fontMetrics().horizontalAdvance(label->text()),
                   box.width(), std::max(text.height(), label->fontMetrics().height()),
                   box.height()});
    }
  }
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->window() != window) continue;
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect inside =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics metrics = button->fontMetrics();
    fits.append({button->objectName(), metrics.horizontalAdvance(button->text()), inside.width(),
                 metrics.height(), inside.height()});
  }
  return fits;
}

// Names of the visible controls of `window` that reach beyond their parent.
inline QStringList controls_outside_their_parent(QWidget* window) {
  QStringList outside;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (control->window() != window || !control->isVisibleTo(window)) continue;
    if (!control->parentWidget()->rect().contains(control->geometry())) {
      outside.append(QStringLiteral("%1 at (%2, %3, %4 x %5) in %6 x %7")
                         .arg(control->objectName())
                         .arg(control->x())
                         .arg(control->y())
                         .arg(control->width())
                         .arg(control->height())
                         .arg(control->parentWidget()->width())
                         .arg(control->parentWidget()->height()));
    }
  }
  return outside;
}

// The compositor's whole output, as weston's screenshooter takes it
// (tests/ui/weston.sh opens it to clients).
inline QImage one_output_picture() {
  const QTemporaryDir dir;
  QProcess shooter;
  shooter.setWorkingDirectory(dir.path());
  shooter.start(QStringLiteral("weston-screenshooter"), {});
  if (!shooter.waitForFinished(10000)) return {};
  const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")});
  if (files.isEmpty()) return {};
  return QImage(QDir(dir.path()).filePath(files.first()));
}

inline bool on_weston() { return !qEnvironmentVariableIsEmpty("KVALMARK_WESTON_SCALE"); }

// The whole screen as the X server shows it, window manager's frames
// included, or weston's output; kept as NAME-DPI.png, or
// wayland-NAME-SCALE.png, where KVALMARK_SHOT_DIR names a folder.
inline QImage screenshot(const QString& name) {
  const QImage shot = on_weston() ? steady_picture(one_output_picture) : steady_picture([] {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  });
  const QString folder = qEnvironmentVariable("KVALMARK_SHOT_DIR");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    const QString file = on_weston() ? QStringLiteral("wayland-%1-%2.png")
                                           .arg(name, qEnvironmentVariable("KVALMARK_WESTON_SCALE"))
                                     : QStringLiteral("%1-%2.png").arg(name).arg(desktop_dpi());
    shot.save(QDir(folder).filePath(file));
  }
  return shot;
}

// The colour the screen shows at `point` of `widget`.
inline QColor on_screen_at(const QImage& shot, const QWidget* widget, QPoint point) {
  const QPoint global = widget->mapToGlobal(point) * widget->devicePixelRatioF();
  return shot.pixelColor(global);
}

}  // namespace kvalmark::testing
