/*
 * Opens a main window's two dialogs, help and about, and checks how they close, where they appear,
 * what they say and what the window manager allows on them. init() builds the windows anew for
 * each test and cleanup() drops them. Since exec() blocks until its dialog closes, a test hands
 * its steps to exec_and() as a callback that runs inside the dialog's event loop, keeps what it
 * sees in locals, and checks them once exec_and() has returned. The data tables name a dialog by
 * its index in both(), so 0 must stay help and 1 about.
 */
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "modaldialog.hpp"
#include "test_support.hpp"
#include "ui_test_support.hpp"
#include "windowlib.hpp"
#include "x11_test_support.hpp"

using namespace kvalmark::ui;
using namespace kvalmark::testing;

class DialogsTest : public QObject {
  Q_OBJECT

 private:
  // Empty between tests: w_-> may be used from the emplace() in init() until the reset() in
  // cleanup(), and pointers taken from it die with that test.
  std::optional<kvalmark::testing::program_windows> w_;
  // Expected lengths and font heights go through this before they are compared, so the plain
  // numbers in the tests need no change for another scale.
  kvalmark::testing::screen_scale scale_;

  QList<modal_dialog*> both() { return {w_->help, w_->about}; }

  // Shows `dialog` modally, does `close_it` to it from inside once it is the
  // active window (keys reach it only then), answers the result. A dialog
  // that `close_it` failed to close is closed by force, with result 0.
  int exec_and(modal_dialog* dialog, std::function<void(modal_dialog*)> close_it) {
    // Captured by reference below, which holds because the callback runs while exec() keeps this
    // call on the stack.
    bool shown = false, active = false;
    // Registered before exec(), which would otherwise block with nothing to close the dialog.
    on_next_modal([&, dialog, close_it](QWidget* modal) {
      shown = modal == dialog;
      active = wait_until_active(dialog);
      close_it(dialog);
      // With the dialog as context object, the timer dies with it. Result 0 is neither the 1 nor
      // the 2 the tests expect, so a forced close shows up wherever the result is compared.
      QTimer::singleShot(2000, dialog, [dialog] {
        if (dialog->isVisible()) dialog->done(0);
      });
    });
    const int result = dialog->exec();
    // On failure QVERIFY does a bare return, which a function answering int cannot hold; the
    // lambda gives it a void function to leave. A failure is recorded and the result is still
    // returned.
    [&] {
      QVERIFY(shown);
      QVERIFY(active);
    }();
    return result;
  }

  // Looked up by object name because the callers hold the type common to both dialogs. A dialog
  // without such a child gives nullptr.
  static QPushButton* ok_of(modal_dialog* dialog) {
    return dialog->findChild<QPushButton*>(QStringLiteral("OKButton"));
  }

 private slots:
  // Qt Test runs this before every test function and every data row, and skips the function if the
  // check fails, so tests can count on an active main window.
  void init() {
    w_.emplace();
    QVERIFY(wait_until_active(w_->form));
  }

  void cleanup() { w_.reset(); }

  // Eight rows, four ways for two dialogs. OK, Enter and Space must give 1, while the close box
  // must give 2, so the caller can tell them apart.
  void waysOfClosing_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    for (int d = 0; d < 2; ++d) {
      const char* name = d == 0 ? "help" : "about";
      QTest::addRow("%s: click on OK", name) << d << "click" << 1;
      QTest::addRow("%s: Enter", name) << d << "enter" << 1;
      QTest::addRow("%s: Space on OK", name) << d << "space" << 1;
      QTest::addRow("%s: close box", name) << d << "close" << 2;
    }
  }

  void waysOfClosing() {
    QFETCH(int, dialog);
    QFETCH(QString, action);
    QFETCH(int, result);
    modal_dialog* box = both()[dialog];
    bool focus_on_ok = false;
    const int got = exec_and(box, [&](modal_dialog* d) {
      // Read before the action, which closes the dialog and moves the focus elsewhere.
      focus_on_ok = QApplication::focusWidget() == ok_of(d);
      if (action == "click") QTest::mouseClick(ok_of(d), Qt::LeftButton);
      // Sent to whatever has the focus and not to OK by name; the focus check after the call ties
      // the two together.
      if (action == "enter") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      if (action == "space") QTest::keyClick(ok_of(d), Qt::Key_Space);
      if (action == "close") d->close();
    });
    QVERIFY(focus_on_ok);
    QCOMPARE(got, result);
    QVERIFY(!box->isVisible());
    // Closing a dialog must not take the main window with it.
    QVERIFY(w_->form->isVisible());
  }

  void enterClosesWhicheverControlHasFocus() {
    const int got = exec_and(w_->help, [](modal_dialog* d) {
      // The key goes straight to the panel, which is no button, so the result 1 must come from the
      // dialog's own handling. Key_Enter is the keypad's key; the table above uses Key_Return.
      QTest::keyClick(d->findChild<QFrame*>(QStringLiteral("Panel1")), Qt::Key_Enter);
    });
    QCOMPARE(got, 1);
  }

  // A plain QDialog rejects on Escape, so this guards a deliberate difference. The dialog must
  // stay visible and modal for 100 ms after the key, and OK must still close it with 1.
  void escapeDoesNothing() {
    for (modal_dialog* box : both()) {
      bool still_open = false;
      const int got = exec_and(box, [&](modal_dialog* d) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        still_open = holds_until_deadline(
            [&] { return d->isVisible() && QApplication::activeModalWidget() == d; }, 100);
        ok_of(d)->click();
      });
      QVERIFY(still_open);
      QCOMPARE(got, 1);
    }
  }

  // Help is shown, moved and closed, then shown again to see that it kept its place. About comes
  // last: it has not been shown yet, so it must be centred whatever happened to help.
  void centredAtFirstShowingThenWhereTheUserLeftIt() {
    // In the screen's own pixels, as the person sees the frame once the window
    // manager has framed and placed it: Qt's own geometry only predicts that.
    // Qt places a window in whole logical pixels, so at a ratio above 1 a
    // place can be off by less than one of those.
    const int ratio = static_cast<int>(w_->help->devicePixelRatio());
    // geometry() is in logical pixels: 1280x720 at a ratio of 2 becomes 2560x1440, the unit the
    // server's frames are compared in.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size() * ratio;
    const auto seen = [](modal_dialog* d) { return frame_on_server(d).value_or(QRect()); };
    // A frame exactly as large as the client area adds no border or title bar, so the window
    // manager has not framed the window yet, or no longer does.
    const auto unframed = [&](modal_dialog* d) { return seen(d).size() == d->size() * ratio; };
    // The comparison is strict: a ratio of 1 asks for the exact pixel, a ratio of 2 lets each
    // coordinate be off by one.
    const auto near = [&](QPoint a, QPoint b) {
      return std::abs(a.x() - b.x()) < ratio && std::abs(a.y() - b.y()) < ratio;
    };
    // The outcome of the wait is dropped on purpose: the place last seen is returned either way,
    // so a failed check can print where the window really was.
    const auto seen_near = [&](modal_dialog* d, QPoint expected) {
      (void)wait_until([&] { return near(seen(d).topLeft(), expected); }, 3000);
      return seen(d).topLeft();
    };
    const auto framed = [&](modal_dialog* d) {
      (void)wait_until([&] { return !unframed(d); }, 3000);
      return seen(d).size();
    };
    // Centres the outer frame, so the frame's size must be known first. A 465x430 frame on a
    // 1920x1080 screen goes to (727, 325); one larger than the screen is held at 0 so that its
    // title bar stays in reach.
    const auto centre_for = [&](QSize outer) {
      return QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                    std::max(0, (screen.height() - outer.height()) / 2));
    };
    const auto place = [](QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); };
    // Odd on both axes: at a ratio of 2 no whole logical pixel lands on 37, and near() then
    // accepts 36 or 38.
    const QPoint moved_to(37, 41);
    QPoint centre, first, moved, second, about_centre, about_first;
    exec_and(w_->help, [&](modal_dialog* d) {
      centre = centre_for(framed(d));
      first = seen_near(d, centre);
      // As a person would: moved once seen, closed once seen where moved and
      // the program told of it, opened again once gone from the screen.
      const QPoint before = d->geometry().topLeft();
      move_frame_as_user(d, moved_to);
      moved = seen_near(d, moved_to);
      (void)wait_until([&] { return d->geometry().topLeft() != before; }, 3000);
      d->close();
    });
    // Checked out here because a failing check inside the callback would leave the lambda before
    // close() and keep the dialog open.
    QVERIFY2(near(first, centre), qPrintable(place(first) + " for " + place(centre)));
    QVERIFY2(near(moved, moved_to), qPrintable(place(moved)));
    (void)wait_until([&] { return unframed(w_->help); }, 3000);
    exec_and(w_->help, [&](modal_dialog* d) {
      (void)framed(d);
      second = seen_near(d, moved_to);
      d->close();
    });
    QVERIFY2(near(second, moved_to), qPrintable(place(second)));
    exec_and(w_->about, [&](modal_dialog* d) {
      about_centre = centre_for(framed(d));
      about_first = seen_near(d, about_centre);
      d->close();
    });
    QVERIFY2(near(about_first, about_centre),
             qPrintable(place(about_first) + " for " + place(about_centre)));
  }

  // The click and the key go in while the dialog is open and must change nothing. The rating file
  // is in place beforehand, so a click that got through would have something to work on.
  void mainWindowTakesNoInputWhileADialogIsOpen() {
    kvalmark::testing::working_directory dir;
    kvalmark::testing::write_file("RATING.TXT", kvalmark::testing::crlf_lines({"P", "1500", "#"}));
    bool blocked = false;
    exec_and(w_->about, [&](modal_dialog* d) {
      QWindow* main = w_->form->windowHandle();
      // Through the window system, as a user's click and key would come.
      QTest::mouseClick(main, Qt::LeftButton, {},
                        w_->form->Button1->mapTo(w_->form, QPoint(10, 10)));
      // The isVisible() test below would notice if this key had closed the main window.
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
    // Activation comes back from the window manager some time after the dialog has closed, hence
    // the retry.
    QTRY_VERIFY(w_->form->isActiveWindow());
    // ...and works as before afterwards.
    QTest::mouseClick(w_->form->Button1, Qt::LeftButton);
    // Now the same button writes the file, which shows that its absence before was due to the
    // dialog and not to a click without effect.
    QVERIFY(kvalmark::testing::file_exists("RESULTAT.TXT"));
  }

  void helpTextsWrapInsideTheirBoxes() {
    QCOMPARE(w_->help->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(w_->help->size(), QSize(scale_.laid_out(459), scale_.laid_out(404)));
    QCOMPARE(w_->help->Panel1->geometry(), scale_.laid_out(QRect(16, 27, 425, 302)));
    QCOMPARE(w_->help->Panel1->frameShadow(), QFrame::Sunken);
    QCOMPARE(w_->help->OKButton->geometry(), scale_.laid_out(QRect(172, 347, 92, 30)));
    QVERIFY(w_->help->OKButton->isDefault());
    // Ends in a space in mid-sentence because the sentence runs on in label2, which begins "that
    // opponent".
    const QString text1 = QStringLiteral(
        "The file \"Rating.txt\" begins with a player's name on the first line. On the next line "
        "his present rating is written. On the following lines the player's opponents are "
        "written, one per line. Each opponent line begins with the result against ");
    QCOMPARE(w_->help->Label1->text(), text1);
    QVERIFY(w_->help->label2->text().startsWith("that opponent (1,x,0)."));
    QVERIFY(w_->help->label2->text().endsWith("The player's data is completed"));
    QVERIFY(w_->help->Label3->text().startsWith("by inserting a # at a separate line."));
    QVERIFY(w_->help->Label3->text().endsWith("below every player's name."));
    QCOMPARE(w_->help->Label4->text(), QStringLiteral("See also \"Help.txt\"."));
    QCOMPARE(w_->help->label2->objectName(), QStringLiteral("label2"));
    const struct {
      QLabel* label;
      QRect box;
    } wrapped[] = {{w_->help->Label1, {8, 8, 400, 80}},
                   {w_->help->label2, {8, 88, 409, 81}},
                   {w_->help->Label3, {8, 168, 409, 105}}};
    for (const auto& w : wrapped) {
      QCOMPARE(w.label->geometry(), scale_.laid_out(w.box));
      QVERIFY(w.label->wordWrap());
      QCOMPARE(w.label->font().family(), QStringLiteral("Courier New"));
      // QFontInfo tells the font really in use, while font() just repeats what was asked for.
      QCOMPARE(QFontInfo(w.label->font()).pixelSize(), scale_.font_pixels(13));
      // The height the text takes when wrapped at the label's present width; more than the label's
      // own height would cut off the last lines.
      const int needed = w.label->heightForWidth(w.label->width());
      qInfo("%s needs %d of %d logical pixels", qPrintable(w.label->objectName()), needed,
            w.label->height());
      QVERIFY2(needed <= w.label->height(), qPrintable(w.label->objectName()));
      // More than two line spacings means at least three lines, which text left on one line cannot
      // reach.
      QVERIFY(needed > w.label->fontMetrics().lineSpacing() * 2);  // truly wrapped
    }
  }

  void aboutTexts() {
    QCOMPARE(w_->about->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(w_->about->size(), QSize(scale_.laid_out(306), scale_.laid_out(215)));
    QCOMPARE(w_->about->info1->text(), stated_identity("caption"));
    QVERIFY(w_->about->info1->font().bold());
    QCOMPARE(QFontInfo(w_->about->info1->font()).pixelSize(), scale_.font_pixels(17));
    // A rectangle without size serves to scale a mere position; the label's size is not checked.
    QCOMPARE(w_->about->info1->pos(), scale_.laid_out(QRect(40, 32, 0, 0)).topLeft());
    QVERIFY(w_->about->Label1->text().contains("2026"));
    QVERIFY(w_->about->Label1->text().contains("The Kvalmark developers"));
    QCOMPARE(w_->about->Label2->geometry(), scale_.laid_out(QRect(40, 112, 128, 16)));
    // The family found on the system, so this fails where the font is not installed even if the
    // button asks for it.
    QCOMPARE(QFontInfo(w_->about->OKButton->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(w_->about->OKButton->font()).pixelSize(), scale_.font_pixels(14));
    QCOMPARE(w_->about->OKButton->geometry(), scale_.laid_out(QRect(99, 159, 90, 30)));
    QVERIFY(w_->about->findChild<QFrame*>(QStringLiteral("Panel1")) == nullptr);
  }

  void everyWordOnScreen_data() {
    QTest::addColumn<int>("dialog");
    QTest::newRow("help") << 0;
    QTest::newRow("about") << 1;
  }

  void everyWordOnScreen() {
    QFETCH(int, dialog);
    modal_dialog* box = both()[dialog];
    QList<text_fit> fits;
    QStringList outside;
    QImage shot;
    exec_and(box, [&](modal_dialog* d) {
      fits = text_fits(d);
      outside = controls_outside_their_parent(d);
      // Taken before close(), as afterwards the corner checked at the end would show whatever lay
      // beneath the dialog.
      shot = screenshot(dialog == 0 ? QStringLiteral("help") : QStringLiteral("about"));
      d->close();
    });
    // Gathers every text that does not fit, so one run reports them together.
    QStringList lost;
    for (const auto& fit : fits) {
      qInfo("%s", qPrintable(fit.describe()));
      if (!fit.fits()) lost.append(fit.describe());
    }
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    // The screen shows the dialog on top: its face colour at a corner of its
    // client area, which lies over the main window.
    QCOMPARE(on_screen_at(shot, box, QPoint(2, 2)), box->palette().color(QPalette::Window));
  }

  void dialogsStayOverTheMainWindow() {
    for (modal_dialog* box : both()) {
      // Forces the native window into being; for a widget not shown yet windowHandle() would be
      // nullptr.
      box->winId();
      QCOMPARE(box->windowHandle()->transientParent(), w_->form->windowHandle());
    }
  }

  void titleBarHasACloseBoxOnly() {
    // What the window manager itself allows, read from the server: openbox
    // lists a function here exactly when it draws the function's box.
    for (modal_dialog* box : both()) {
      // Filled by the waiting condition itself, so it keeps the last answer even when the wait
      // gives up.
      QStringList actions;
      exec_and(box, [&](modal_dialog* d) {
        // The manager has managed it once it lists what it allows.
        (void)wait_until([&] { return !(actions = window_manager_actions(d)).isEmpty(); });
        d->close();
      });
      qInfo("%s: %s", qPrintable(box->windowTitle()), qPrintable(actions.join(' ')));
      // These come first because an empty list would pass the checks for absent actions below.
      QVERIFY(actions.contains("_NET_WM_ACTION_CLOSE"));
      QVERIFY(actions.contains("_NET_WM_ACTION_MOVE"));
      for (const char* absent : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                 "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
        QVERIFY2(!actions.contains(absent), absent);
      }
    }
  }

  void aMinimisedDialogComesBackAtOnce_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<bool>("from_the_window");
    for (int d = 0; d < 2; ++d) {
      const char* name = d == 0 ? "help" : "about";
      // As a program would ask, and as a title bar drawn by Qt asks.
      QTest::addRow("%s: the widget minimised", name) << d << false;
      QTest::addRow("%s: its window minimised", name) << d << true;
    }
  }

  void aMinimisedDialogComesBackAtOnce() {
    QFETCH(int, dialog);
    QFETCH(bool, from_the_window);
    bool back = false, both_shown = false, still_modal = false;
    const int got = exec_and(both()[dialog], [&](modal_dialog* d) {
      if (from_the_window) {
        d->windowHandle()->setWindowState(Qt::WindowMinimized);
      } else {
        d->showMinimized();
      }
      // The window manager may minimise the window only after the dialog has
      // asked for it back, so back means back and staying so.
      const auto shown = [&] {
        return d->isVisible() && !d->isMinimized() && d->windowHandle()->isExposed() &&
               w_->form->isVisible() && !w_->form->isMinimized();
      };
      const auto back_and_active = [&] { return shown() && QApplication::activeWindow() == d; };
      // Two stages: the dialog must first come back, then stay back for 300 ms. If it never
      // returns, the second is not tried.
      back = wait_until(back_and_active) && holds_until_deadline(back_and_active, 300);
      both_shown = shown();
      still_modal = QApplication::activeModalWidget() == d;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // and works as before
    });
    QVERIFY(back);
    QVERIFY(both_shown);
    QVERIFY(still_modal);
    QCOMPARE(got, 1);
  }

  void dialogsAreFixedAndReused() {
    for (modal_dialog* box : both()) {
      // Equal minimum and maximum sizes are what keeps the dialog from being resized.
      QCOMPARE(box->minimumSize(), box->maximumSize());
      QVERIFY(!(box->windowFlags() & Qt::WindowMinMaxButtonsHint));
      QVERIFY(box->windowFlags() & Qt::WindowCloseButtonHint);
    }
    // Through the menu as start-up wired it: the same two objects every time.
    QList<QWidget*> opened;
    for (int i = 0; i < 3; ++i) {
      for (QAction* item : {w_->form->Hjlp2, w_->form->Om1}) {
        // Registered again for every item, as it handles a single modal window; closing that
        // window lets trigger() return.
        on_next_modal([&opened](QWidget* modal) {
          opened.append(modal);
          modal->close();
        });
        item->trigger();
      }
    }
    // Three rounds of two items. Checked before the loop so that opened[i + 1] stays in range;
    // even places must hold help, odd ones about.
    QCOMPARE(opened.size(), 6);
    for (int i = 0; i < 6; i += 2) {
      QCOMPARE(opened[i], static_cast<QWidget*>(w_->help));
      QCOMPARE(opened[i + 1], static_cast<QWidget*>(w_->about));
    }
  }
};

KVALMARK_WINDOW_TEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
