/*
 * Drives the main window of a rating calculator with Qt Test on an X11 desktop. For each test,
 * init makes a fresh working directory and then a fresh window; the test reads widget state or
 * sends keys and clicks. Stored form coordinates pass through scale_ to become the expected ones
 * for the desktop's resolution. A successful run shows itself in two ways: RESULTAT.TXT exists and
 * the window is no longer visible. A test that opens a modal box must hand its handler to
 * on_next_modal before the click or trigger, because that call returns after the box has closed.
 */
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "test_support.hpp"
#include "ui_test_support.hpp"
#include "windowlib.hpp"

using namespace kvalmark::ui;
using namespace kvalmark::testing;

// The pictures' sizes on the screen at a resolution: drawn for 96, 120 and
// 144, each resolution showing the largest whole multiple of one that is no
// larger than itself (168 the 144 drawing, 192 the 96 one doubled).
namespace {
// Expected sizes in pixels of the picture itself, before any device pixel ratio is applied;
// exit_door is the side of a square.
struct picture_sizes {
  QSize logo;
  int exit_door;
};
picture_sizes pictures_at(int dpi) {
  switch (dpi) {
    case 96: return {{242, 61}, 16};
    case 120: return {{302, 76}, 20};
    case 144:
    case 168: return {{362, 91}, 24};
    // Twice the 96 drawing: 242 x 61 becomes 484 x 122, and the door's 16 becomes 32.
    case 192: return {{484, 122}, 32};
  }
  // A resolution not listed gives an invalid QSize and a side of 0, which match no real picture,
  // so the comparisons fail instead of passing by chance.
  return {};
}
}  // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, init and cleanup, which it
// calls around them. The helpers stand outside the slots section so that they are not run as
// tests.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Optional because one test object serves the whole run, while the window has to be built and
  // destroyed once per test.
  std::optional<kvalmark::testing::program_windows> w_;
  std::optional<kvalmark::testing::working_directory> dir_;
  kvalmark::testing::screen_scale scale_;

  // Puts the input of a successful run in the current directory, with CRLF line ends. Tests that
  // leave this out get the "File not found." box when they press the button.
  void write_rating_file() {
    kvalmark::testing::write_file(
        "RATING.TXT", kvalmark::testing::crlf_lines({"Player A", "1850", "1 1900", "#"}));
  }
  bool result_written() { return kvalmark::testing::file_exists("RESULTAT.TXT"); }

 private slots:
  // Runs once, before the first test. Either Courier New itself or Liberation Mono in its place
  // will do; with another font the text measurements would mean little, and a failure here keeps
  // the tests from running.
  void initTestCase() {
    QVERIFY(QFont("Courier New").exactMatch() ||
            QFontInfo(QFont("Courier New")).family() == QStringLiteral("Liberation Mono"));
  }

  // The directory comes first so that the window is created with it already in place. The window
  // must also be active before a test starts, since QApplication::focusWidget() is null while no
  // window of the program has the focus.
  void init() {
    dir_.emplace();
    w_.emplace();
    QVERIFY(wait_until_active(w_->form));
  }

  // Undoes init in reverse order, so the window is gone before its directory. Qt Test calls this
  // after a failed test too.
  void cleanup() {
    w_.reset();
    dir_.reset();
  }

  void desktopAsConfigured() {
    // As a desktop at Xft.dpi sets Qt up, a window manager framing the
    // window: the device pixel ratio the whole part of Xft.dpi / 96, the
    // rest in the logical resolution, so every edge is on a device pixel.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(desktop_dpi() > 0, "run through tests/ui/desktop.sh");
    // Integer division keeps the whole part: 168 / 96 gives ratio 1 and a logical resolution of
    // 168, while 192 gives ratio 2 and 96. The lower bound of 1 avoids dividing by zero below 96
    // dpi.
    const int whole_ratio = std::max(1, desktop_dpi() / 96);
    QCOMPARE(scale_.ratio, double(whole_ratio));
    QCOMPARE(scale_.logical_dpi, double(desktop_dpi()) / whole_ratio);
    QCOMPARE(scale_.physical_dpi(), double(desktop_dpi()));
    // The window manager adds its frame some time after the window is shown, hence the retrying
    // check.
    QTRY_VERIFY(w_->form->frameGeometry().height() > w_->form->geometry().height());
  }

  void windowSettings() {
    QCOMPARE(w_->form->objectName(), QStringLiteral("SDIAppForm"));
    QCOMPARE(w_->form->windowTitle(), stated_identity("caption"));
    QCOMPARE(w_->form->centralWidget()->palette().color(QPalette::Window), QColor(255, 0, 0));
    QVERIFY(!w_->form->windowIcon().isNull());
    QVERIFY(w_->form->windowFlags() & Qt::WindowMinMaxButtonsHint);
    // Place and size as stored, in screen pixels...
    QTRY_COMPARE(w_->form->frameGeometry().topLeft(),
                 QPoint(scale_.on_screen(271), scale_.on_screen(258)));
    const QSize stored(scale_.on_screen(475), scale_.on_screen(334));
    const QSize client = w_->form->centralWidget()->size();
    if (scale_.physical_dpi() <= 120) {
      QCOMPARE(client, stored);
    } else {
      // ...except that above 120 dpi the client area holds the scaled layout.
      // (to the pixel that a fractional ratio loses on its way to the screen)
      const QSize laid_out(scale_.laid_out(475), scale_.laid_out(334));
      // One pixel short is accepted in either direction; a larger client area passes as well.
      QVERIFY2((client - laid_out).width() >= -1 && (client - laid_out).height() >= -1,
               qPrintable(QStringLiteral("%1 x %2").arg(client.width()).arg(client.height())));
      // Makes sure the scaled layout really is larger than the stored size in this branch, so the
      // check above cannot be met by the unscaled window.
      QVERIFY(client.width() > stored.width() && client.height() > stored.height());
    }
  }

  // Collects the texts that do not fit before failing, so a single run reports them together; the
  // measurements are logged even when they pass.
  void everyWordOnScreen() {
    QStringList lost;
    for (const auto& fit : text_fits(w_->form)) {
      qInfo("%s", qPrintable(fit.describe()));
      if (!fit.fits()) lost.append(fit.describe());
    }
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
    const QStringList outside = controls_outside_their_parent(w_->form);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    const QRect client = w_->form->centralWidget()->rect();
    // These two come closest to the edges: Label3 ends at 30 + 420 = 450 of the stored width of
    // 475, and Button1 at 264 + 33 = 297 of the height of 334.
    for (QWidget* control : std::initializer_list<QWidget*>{w_->form->Button1, w_->form->Label3}) {
      QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
    }
  }

  void screenshotShowsTheWindow() {
    const QImage shot = screenshot(QStringLiteral("main"));
    // The window's red beside the logo, and the button's face where it is.
    QWidget* client = w_->form->centralWidget();
    // Five pixels in from the right edge and 60 stored units down is bare background: the tool bar
    // ends at 38, the logo at x = 328, and the first label starts at 135.
    QCOMPARE(on_screen_at(shot, client, QPoint(client->width() - 5, scale_.laid_out(60))),
             QColor(255, 0, 0));
    QVERIFY(on_screen_at(shot, w_->form->Button1, QPoint(3, w_->form->Button1->height() / 2)) !=
            QColor(255, 0, 0));
  }

  void goodDesktopCitizen() {
    QCOMPARE(QGuiApplication::desktopFileName(), stated_identity("desktop-id"));
    // A desktop ties a window to its launcher entry through this name, so a packaged entry of the
    // same name has to exist in the source tree.
    QVERIFY(QFile::exists(QStringLiteral(KVALMARK_SOURCE_DIR "/packaging/%1.desktop.in")
                              .arg(QGuiApplication::desktopFileName())));
    auto name = [](QWidget* widget) {
      return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    QCOMPARE(name(w_->form->SpeedPanel), QStringLiteral("Tool bar"));  // the focus at start
    QCOMPARE(name(w_->form->ExitBtn), QStringLiteral("Exit"));
    QCOMPARE(name(w_->form->Image1), QStringLiteral("Kvalmark"));
    QCOMPARE(name(w_->form->Label3), QStringLiteral("calculates the rating and then terminates."));
  }

  void componentsTextsAndGeometry() {
    // One row per control. A null family skips the font check, and then the height is not read.
    // The text is compared for push buttons and for labels that have an autoSize property; in
    // other rows it is ignored.
    struct expected {
      QWidget* widget;
      const char* name;
      QRect stored;
      const char* text;
      const char* family;
      int height;  // stored character height
    };
    // clang-format off
    const expected all[] = {
        {w_->form->Label2, "Label2", {31, 165, 370, 20}, "When you press the button the program", "Courier New", 17},
        {w_->form->Label3, "Label3", {30, 192, 420, 20}, "calculates the rating and then terminates.", "Courier New", 17},
        {w_->form->Label4, "Label4", {31, 219, 300, 20}, "The result is in Resultat.txt.", "Courier New", 17},
        {w_->form->Label5, "Label5", {28, 135, 319, 20}, "(according to the 1971 table)", "Courier New", 18},
        {w_->form->Image1, "Image1", {27, 54, 301, 78}, "", nullptr, 0},
        {w_->form->SpeedPanel, "SpeedPanel", {0, 0, 475, 38}, "", "System", 16},
        {w_->form->ExitBtn, "ExitBtn", {84, 3, 31, 31}, "", nullptr, 0},
        {w_->form->Button1, "Button1", {161, 264, 137, 33}, "Calculate rating", "Goudy Old Style", 17},
    };
    // clang-format on
    for (const auto& e : all) {
      QVERIFY2(e.widget != nullptr, e.name);
      QCOMPARE(e.widget->objectName(), QString::fromLatin1(e.name));
      const QRect box = scale_.laid_out(e.stored);
      QCOMPARE(e.widget->pos(), box.topLeft());
      // A label without the autoSize property must keep its box exactly; one that has it is held
      // to a minimum size below.
      if (auto* label = qobject_cast<QLabel*>(e.widget);
          label && !e.widget->property("autoSize").isValid()) {
        QCOMPARE(label->size(), box.size());
      } else if (label) {
        QCOMPARE(label->text(), QString(e.text));
        // a label that sizes itself may only grow, to hold its text
        QVERIFY(label->width() >= box.width());
        QVERIFY(label->height() >= box.height());
      } else if (e.widget != w_->form->SpeedPanel) {
        QCOMPARE(e.widget->size(), box.size());
      } else {
        // The tool bar's width follows the window, so its stored 475 is not compared here;
        // toolBarFollowsTheWidthOnly covers the width.
        QCOMPARE(e.widget->height(), box.height());
      }
      if (auto* button = qobject_cast<QPushButton*>(e.widget)) {
        QCOMPARE(button->text(), QString(e.text));
      }
      if (e.family != nullptr) {
        // This is the family asked for, not the one found, so it holds even where the system
        // substitutes another font. The line below looks at the resolved font.
        QCOMPARE(e.widget->font().family(), QString(e.family));
        // resolved to the whole pixel below the scaled height, never above
        QCOMPARE(QFontInfo(e.widget->font()).pixelSize(), scale_.font_pixels(e.height));
      }
    }
    // Labels text is black on the window's red.
    QCOMPARE(w_->form->Label2->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The logo is drawn from the box's corner as drawn for the resolution,
    // each of its pixels a whole number of the screen's.
    const picture_sizes drawn = pictures_at(int(scale_.physical_dpi()));
    QCOMPARE(w_->form->Image1->pixmap().size(), drawn.logo);
    // Dividing by the ratio gives the size in layout units: at 192 dpi, 484 x 122 over 2 is 242 x
    // 61.
    QCOMPARE(w_->form->Image1->pixmap().deviceIndependentSize(), QSizeF(drawn.logo) / scale_.ratio);
    QVERIFY(w_->form->Image1->alignment() & Qt::AlignTop);
    QVERIFY(!w_->form->Image1->hasScaledContents());
    QCOMPARE(w_->form->Image1->pixmap().toImage().pixelColor(0, 0), QColor(255, 0, 0));
    // A default button would react to Enter while the focus is elsewhere, which
    // enterAtStartDoesNothingThenTabAndEnterRuns rules out.
    QVERIFY(!w_->form->Button1->isDefault());
    QCOMPARE(w_->form->SpeedPanel->frameShadow(), QFrame::Raised);
  }

  void toolBarFollowsTheWidthOnly() {
    const QRect button = w_->form->Button1->geometry();
    const QRect label = w_->form->Label3->geometry();
    // The height changes along with the width, to show that the bar keeps its own height and the
    // other controls stay where they were.
    w_->form->resize(700, w_->form->height() + 50);
    QTRY_COMPARE(w_->form->width(), 700);
    QCOMPARE(w_->form->SpeedPanel->geometry(), QRect(0, 0, 700, scale_.laid_out(38)));
    QCOMPARE(w_->form->Button1->geometry(), button);
    QCOMPARE(w_->form->Label3->geometry(), label);
  }

  void menuAndShortCut() {
    const auto menus = w_->form->MainMenu->actions();
    // A failed comparison leaves the test, so the indexing below happens only with two menus
    // present.
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->menu(), w_->form->FileMenu);
    QCOMPARE(menus[1]->menu(), w_->form->Hjlp1);
    QCOMPARE(w_->form->FileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(w_->form->Hjlp1->title(), QStringLiteral("&Help"));
    QCOMPARE(w_->form->FileMenu->actions(), QList<QAction*>{w_->form->ExitItem});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(w_->form->Hjlp1->actions(), (QList<QAction*>{w_->form->Hjlp2, w_->form->Om1}));
    QCOMPARE(w_->form->ExitItem->text(), QStringLiteral("E&xit"));
    QCOMPARE(w_->form->Hjlp2->text(), QStringLiteral("&Help"));
    QCOMPARE(w_->form->Om1->text(), QStringLiteral("&About..."));
    QCOMPARE(w_->form->ExitItem->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
  }

  void exitButtonHintAndPicture() {
    QCOMPARE(w_->form->ExitBtn->toolTip(), QStringLiteral("Exit"));
    // Without focus, this button is no stop for the Tab key, which goes from the tool bar straight
    // to Button1.
    QCOMPARE(w_->form->ExitBtn->focusPolicy(), Qt::NoFocus);
    const QIcon icon = w_->form->ExitBtn->icon();
    // Asked for more than any drawing holds, the icon gives its own.
    const QImage normal = icon.pixmap(40, 40, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(40, 40, QIcon::Disabled).toImage();
    const int side = pictures_at(int(scale_.physical_dpi())).exit_door;
    QCOMPARE(normal.size(), QSize(side, side));
    // The bottom left pixel belongs to the picture's background.
    QCOMPARE(normal.pixelColor(0, side - 1).alpha(), 0);  // olive is transparent
    QVERIFY(normal != disabled);
  }

  void altXEndsTheProgram() {
    QTest::keyClick(w_->form, Qt::Key_X, Qt::AltModifier);
    // Checked without waiting: the window has to close while the key press is still being handled.
    QVERIFY(!w_->form->isVisible());
    QVERIFY(!result_written());
  }

  void exitButtonEndsTheProgram() {
    QTest::mouseClick(w_->form->ExitBtn, Qt::LeftButton);
    QVERIFY(!w_->form->isVisible());
  }

  void enterAtStartDoesNothingThenTabAndEnterRuns() {
    // The input is in place from the start, so an Enter that wrongly began a run would leave a
    // result file behind and be noticed.
    write_rating_file();
    QCOMPARE(QApplication::focusWidget(), w_->form->SpeedPanel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(w_->form->isVisible());
    QVERIFY(!result_written());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w_->form->Button1);
    QTest::keyClick(w_->form->Button1, Qt::Key_Return);
    QVERIFY(result_written());
    QVERIFY(!w_->form->isVisible());  // a successful run closes the window
  }

  // Going backwards from the tool bar lands on the same control as going forwards.
  void shiftTabAlsoReachesTheButton() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w_->form->Button1);
  }

  void altLettersOpenTheMenus() {
    for (auto [key, menu] :
         {std::pair{Qt::Key_F, w_->form->FileMenu}, std::pair{Qt::Key_H, w_->form->Hjlp1}}) {
      QTest::keyClick(w_->form, key, Qt::AltModifier);
      QTRY_VERIFY(menu->isVisible());
      // An open menu takes the keyboard, so it must be gone before the next letter is sent to the
      // window.
      menu->close();
      QTRY_VERIFY(!menu->isVisible());
    }
    QVERIFY(w_->form->isVisible());
  }

  void spaceOnTheButtonRuns() {
    write_rating_file();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(w_->form->Button1, Qt::Key_Space);
    QVERIFY(result_written());
    QVERIFY(!w_->form->isVisible());
  }

  // A program file of a long name makes a caption wider than the box's text.
  void errorBoxIsWideEnoughForALongCaption() {
    const QString title = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Kvalmarkratingcalculatorfortheclub"));
    // If the handler never ran, caption_needs would stay 0 and fail the check against 300 after
    // the click.
    int width = 0, caption_needs = 0;
    on_next_modal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      (void)wait_until_active(box);  // shown, laid out and given the focus
      width = box->width();
      const QFontMetrics font(QFontDatabase::systemFont(QFontDatabase::TitleFont));
      // The distance from the frame's top to the client area's top is the height of the title bar.
      // With a bar of 24 and a caption 320 wide, the box needs 320 + 3 * 24 = 392.
      const int bar = w_->form->geometry().top() - w_->form->frameGeometry().top();
      caption_needs = font.horizontalAdvance(box->windowTitle()) + 3 * bar;
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(w_->form->Button1, Qt::LeftButton);
    // Restored before the checks, because a failing check returns at once and would leave the long
    // name to the tests that follow.
    QCoreApplication::setApplicationName(title);
    QVERIFY2(caption_needs > 300, "the caption is long");
    QVERIFY2(width >= caption_needs,
             qPrintable(QStringLiteral("%1 < %2").arg(width).arg(caption_needs)));
  }

  void failedRunShowsTheErrorBoxAndTheWindowStaysUsable() {
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0, width = 0, caption_needs = 0;
    bool main_blocked = false;
    // The handler may capture locals by reference because the click below does not return until
    // the box has closed.
    on_next_modal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // Inside the lambda a failed check returns from the lambda alone, not from the test; the
      // variables then keep their starting values.
      QVERIFY(box != nullptr);
      (void)wait_until_active(box);  // shown, laid out and given the focus
      width = box->width();
      // As wide as the caption needs in the platform's title font, with
      // three title-bar buttons as wide as the bar is high beside it.
      const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
      const int bar = w_->form->geometry().top() - w_->form->frameGeometry().top();
      // A bar of 0 would mean an unframed window and make the width needed too small.
      QVERIFY(bar > 0);
      caption_needs = title.horizontalAdvance(box->windowTitle()) + 3 * bar;
      text = box->text();
      caption = box->windowTitle();
      icon = box->icon();
      buttons = box->buttons().size();
      main_blocked = QApplication::activeModalWidget() == box && box->isModal();
      // Closing the box ends its modal loop and lets the mouse click below return.
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(w_->form->Button1, Qt::LeftButton);
    QCOMPARE(text, QStringLiteral("File not found."));
    QCOMPARE(caption, application_title());
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    qInfo("error box %d wide, its caption needs %d", width, caption_needs);
    QVERIFY2(width >= caption_needs,
             qPrintable(QStringLiteral("%1 < %2").arg(width).arg(caption_needs)));
    QVERIFY(main_blocked);
    QVERIFY(w_->form->isVisible());
    QVERIFY(!result_written());

    // The same window is used again with the input now present, showing that a failed run leaves
    // nothing that stops a later one.
    write_rating_file();
    QTest::mouseClick(w_->form->Button1, Qt::LeftButton);
    QVERIFY(result_written());
    QVERIFY(!w_->form->isVisible());
  }

  void helpAndAboutOpenTheirDialogs() {
    QString shown;
    on_next_modal([&](QWidget* modal) {
      shown = modal->objectName();
      modal->close();
    });
    w_->form->Hjlp2->trigger();
    QCOMPARE(shown, QStringLiteral("AboutBox1"));
    // A handler serves one modal window, so the second dialog needs its own.
    on_next_modal([&](QWidget* modal) {
      shown = modal->objectName();
      modal->close();
    });
    w_->form->Om1->trigger();
    QCOMPARE(shown, QStringLiteral("AboutBox2"));
    QVERIFY(w_->form->isVisible());
  }
};

// The include below is needed because a class with Q_OBJECT is defined in this source file and not
// in a header.
KVALMARK_WINDOW_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
