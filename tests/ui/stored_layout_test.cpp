// At the layouts' own 120 pixels per inch the windows are as stored, pixel
// for pixel: every control's place and size, every font's pixel height, the
// main window's place and client area, the dialogs' centring, whole bevels.
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QMap>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QXmlStreamReader>

#include <optional>

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "ui_test_support.hpp"

using namespace kvalmark::ui;
using namespace kvalmark::testing;

namespace {

// What a layout file states about one control. A default marks what the file leaves out: an
// invalid box or a font height of 0 makes differences() pass over that check.
struct stored_control {
  QRect box;
  int font_height = 0;
  bool sizes_itself = false;
};

// Each widget of a stored layout by name, read from the file itself.
struct stored_layout {
  // An entry appears with the first font height, autoSize or geometry read for a name, so a
  // control with none of these is not looked for at all.
  QMap<QString, stored_control> controls;
  QSize client;
  std::optional<QPoint> place;
  int window_font_height = 0;
};

// Reads the XML in one forward pass, telling the window from its controls by how many widget
// elements are open. A file that cannot be opened ends the whole run through qFatal.
stored_layout read_layout(const QString& unit) {
  QFile file(QStringLiteral(KVALMARK_SOURCE_DIR "/ui/shared/%1.ui").arg(unit));
  if (!file.open(QIODevice::ReadOnly)) qFatal("no layout %s", qPrintable(unit));
  stored_layout layout;
  QXmlStreamReader xml(&file);
  QStringList widgets;  // the open <widget> elements
  // The property opened last. It is kept while its nested elements are read, since those carry the
  // values.
  QString property;
  auto number = [&xml] { return xml.readElementText().toInt(); };
  while (!xml.atEnd()) {
    xml.readNext();
    // Popped before the next line skips end tags, so that what follows a nested widget belongs to
    // its parent again.
    if (xml.isEndElement() && xml.name() == QLatin1String("widget")) widgets.removeLast();
    if (!xml.isStartElement()) continue;
    const auto name = xml.name();
    if (name == QLatin1String("widget")) {
      widgets.append(xml.attributes().value(QLatin1String("name")).toString());
    } else if (name == QLatin1String("property")) {
      property = xml.attributes().value(QLatin1String("name")).toString();
    } else if (widgets.size() == 1 && property == QLatin1String("clientSize")) {
      if (name == QLatin1String("width")) layout.client.setWidth(number());
      if (name == QLatin1String("height")) layout.client.setHeight(number());
    } else if (widgets.size() == 1 && property == QLatin1String("storedPosition")) {
      // The first element inside the property makes the place exist at (0,0); x and y then fill it
      // in. Without the property it stays empty.
      if (!layout.place) layout.place = QPoint();
      if (name == QLatin1String("x")) layout.place->setX(number());
      if (name == QLatin1String("y")) layout.place->setY(number());
    } else if (property == QLatin1String("fontHeight") && name == QLatin1String("number")) {
      if (widgets.size() == 1)
        layout.window_font_height = number();
      else
        layout.controls[widgets.last()].font_height = number();
    } else if (property == QLatin1String("autoSize") && name == QLatin1String("bool")) {
      layout.controls[widgets.last()].sizes_itself = xml.readElementText() == "true";
    } else if (property == QLatin1String("geometry") && widgets.size() > 1) {
      // The window's own geometry is left out, as its size is held against clientSize. Moving
      // keeps the size and resizing keeps the corner: x 10 and width 50 give columns 10 to 59.
      QRect& box = layout.controls[widgets.last()].box;
      if (name == QLatin1String("x")) box.moveLeft(number());
      if (name == QLatin1String("y")) box.moveTop(number());
      if (name == QLatin1String("width")) box.setWidth(number());
      if (name == QLatin1String("height")) box.setHeight(number());
    }
  }
  return layout;
}

}  // namespace

// Each test gets new windows: init() builds and activates them, cleanup() destroys them.
// Differences are gathered as texts rather than failing on the spot, so a failure names every
// control that differs and a dialog's check can be repeated until it holds.
class StoredLayoutTest : public QObject {
  Q_OBJECT

 private:
  std::optional<program_windows> w_;

  // Every stored control of `window` at its stored place and size in device
  // pixels, with its stored font height.
  static QStringList differences(QWidget* window, const stored_layout& layout) {
    QStringList wrong;
    // Qt's geometry is in logical pixels, the stored one in device pixels: at a ratio of 1.25 a
    // control 80 wide counts as 100.
    const double ratio = window->devicePixelRatioF();
    auto in_device_pixels = [ratio](QRect r) {
      return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
    };
    for (auto it = layout.controls.cbegin(); it != layout.controls.cend(); ++it) {
      // findChild also searches dialogs owned by the window, so a match that lies in another
      // window counts as missing.
      auto* control = window->findChild<QWidget*>(it.key());
      if (control == nullptr || control->window() != window) {
        wrong.append(it.key() + QStringLiteral(" missing"));
        continue;
      }
      if (it->box.isValid() && !qobject_cast<QMenuBar*>(control)) {  // the bar is Qt's own
        QRect stored = it->box;
        // A label that sizes itself is as wide as its text, which for the
        // author's notice is this program's own.
        if (it->sizes_itself) {
          // Only the width gives way, and only upwards: at a ratio of 1, stored 120 with a hint of
          // 130 expects 130, with a hint of 100 still 120.
          stored.setWidth(std::max(stored.width(), qRound(control->sizeHint().width() * ratio)));
        }
        const QRect shown = in_device_pixels(control->geometry());
        if (shown != stored) {
          wrong.append(QStringLiteral("%1 at (%2,%3) %4x%5, stored (%6,%7) %8x%9")
                           .arg(it.key())
                           .arg(shown.x())
                           .arg(shown.y())
                           .arg(shown.width())
                           .arg(shown.height())
                           .arg(stored.x())
                           .arg(stored.y())
                           .arg(stored.width())
                           .arg(stored.height()));
        }
      }
      if (it->font_height > 0) {
        // QFontInfo tells the font really used, not the one asked for. The product is not rounded:
        // 13 px at a ratio of 1.25 is 16.25 and matches no stored height.
        const double pixels = QFontInfo(control->font()).pixelSize() * ratio;
        if (pixels != it->font_height) {
          wrong.append(QStringLiteral("%1's font %2 px, stored %3")
                           .arg(it.key())
                           .arg(pixels)
                           .arg(it->font_height));
        }
      }
    }
    return wrong;
  }

 private slots:
  // A failure here keeps QTest from running the tests at all; with the variable unset,
  // desktop_dpi() gives 0 and fails too.
  void initTestCase() { QCOMPARE(desktop_dpi(), 120); }

  void init() {
    w_.emplace();
    QVERIFY(wait_until_active(w_->form));
  }

  void cleanup() { w_.reset(); }

  void mainWindowAsStored() {
    const stored_layout layout = read_layout(QStringLiteral("Kvalmark"));
    // differences() finds nothing wrong in an empty map, so a layout that was hardly read has to
    // fail here.
    QVERIFY(layout.controls.size() >= 8);
    const QStringList wrong = differences(w_->form, layout);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    // differences() passes over a height of 0, so this also fails when the layout states no font
    // height for the panel.
    QCOMPARE(QFontInfo(w_->form->SpeedPanel->font()).pixelSize(),
             layout.controls.value(QStringLiteral("SpeedPanel")).font_height);
    // The window manager places the window in its own time, hence the retries. The stored place is
    // that of the frame's outer corner.
    QTRY_COMPARE(w_->form->frameGeometry().topLeft(), *layout.place);
    QCOMPARE(w_->form->centralWidget()->size(), layout.client);
  }

  void dialogsAsStored_data() {
    QTest::addColumn<int>("dialog");
    QTest::newRow("Unit1") << 0;
    QTest::newRow("Unit2") << 1;
  }

  void dialogsAsStored() {
    QFETCH(int, dialog);
    modal_dialog* box = dialog == 0 ? static_cast<modal_dialog*>(w_->help) : w_->about;
    const stored_layout layout = read_layout(QString::fromLatin1(QTest::currentDataTag()));
    QStringList wrong;
    QRect outer;
    // Set up before exec(), which blocks until the dialog closes. The action runs in the dialog's
    // own event loop and leaves its findings in the locals outside.
    on_next_modal([&](QWidget* modal) {
      wait_until_active(modal);
      // Framed and centred again by its outer size.
      (void)wait_until([&] { return (wrong = differences(modal, layout)).isEmpty(); });
      outer = modal->frameGeometry();
      modal->close();
    });
    box->exec();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QCOMPARE(box->size(), layout.client);
    // The window itself is not among the stored controls, so differences() has not looked at its
    // font.
    QCOMPARE(QFontInfo(box->font()).pixelSize(), layout.window_font_height);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // A dialog framed to 506 x 348 on a 1920 x 1080 screen belongs at (707,366); one larger than
    // the screen starts at 0 rather than off its edge.
    QCOMPARE(outer.topLeft(), QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                                     std::max(0, (screen.height() - outer.height()) / 2)));
  }

  void bevelsAreWhole() {
    // The tool bar's raised bevel: light along its top, dark along its last
    // row; the face between them.
    const QImage shot = screenshot(QStringLiteral("bevels"));
    QFrame* bar = w_->form->SpeedPanel;
    const int x = bar->width() - 20;
    const QColor top = on_screen_at(shot, bar, {x, 0});
    const QColor face = on_screen_at(shot, bar, {x, bar->height() / 2});
    const QColor bottom = on_screen_at(shot, bar, {x, bar->height() - 1});
    QCOMPARE(face, bar->palette().color(QPalette::Window));
    // Lightness runs from 0 to 255: with a face of 240 the last row must be below 200, while the
    // top row need only be lighter than the face.
    QVERIFY2(bottom.lightness() < face.lightness() - 40, qPrintable(bottom.name()));
    QVERIFY2(top.lightness() > face.lightness(), qPrintable(top.name()));
  }
};

KVALMARK_WINDOW_TEST_MAIN(StoredLayoutTest)
#include "stored_layout_test.moc"
