#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

#include "Kvalmark.hpp"
#include "Unit1.hpp"
#include "Unit2.hpp"
#include "test_support.hpp"
#include "ui_test_support.hpp"
#include "windowlib.hpp"

using namespace kvalmark::ui;
using kvalmark::testing::on_next_modal;

class DialogsTest : public QObject {
  Q_OBJECT

 private:
  kvalmark::ui::dialogs dialogs_;
  std::unique_ptr<TSDIAppForm> form_;
  std::unique_ptr<TAboutBox1> help_;
  std::unique_ptr<TAboutBox2> about_;

  QList<modal_dialog*> both() { return {help_.get(), about_.get()}; }

  // Shows `dialog` modally, does `close_it` to it from inside, answers the result.
  int exec_and(modal_dialog* dialog, std::function<void(modal_dialog*)> close_it) {
    on_next_modal([dialog, close_it](QWidget* modal) {
      QCOMPARE(modal, dialog);
      close_it(dialog);
    });
    return dialog->exec();
  }

  static QPushButton* ok_of(modal_dialog* dialog) {
    return dialog->findChild<QPushButton*>(QStringLiteral("OKButton"));
  }

 private slots:
  void initTestCase() { initialise_application(*qApp); }

  void init() {
    form_ = std::make_unique<TSDIAppForm>(dialogs_);
    help_ = std::make_unique<TAboutBox1>();
    about_ = std::make_unique<TAboutBox2>();
    dialogs_ = {help_.get(), about_.get()};
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() {
    about_.reset();
    help_.reset();
    form_.reset();
    dialogs_ = {};
  }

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
      focus_on_ok = QApplication::focusWidget() == ok_of(d);
      if (action == "click") QTest::mouseClick(ok_of(d), Qt::LeftButton);
      if (action == "enter") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      if (action == "space") QTest::keyClick(ok_of(d), Qt::Key_Space);
      if (action == "close") d->close();
    });
    QVERIFY(focus_on_ok);
    QCOMPARE(got, result);
    QVERIFY(!box->isVisible());
    QVERIFY(form_->isVisible());
  }

  void enterClosesWhicheverControlHasFocus() {
    const int got = exec_and(help_.get(), [](modal_dialog* d) {
      QTest::keyClick(d->findChild<QFrame*>(QStringLiteral("Panel1")), Qt::Key_Enter);
    });
    QCOMPARE(got, 1);
  }

  void escapeDoesNothing() {
    for (modal_dialog* box : both()) {
      bool still_open = false;
      const int got = exec_and(box, [&](modal_dialog* d) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::qWait(20);
        still_open = d->isVisible() && QApplication::activeModalWidget() == d;
        ok_of(d)->click();
      });
      QVERIFY(still_open);
      QCOMPARE(got, 1);
    }
  }

  void centredAtFirstShowingThenWhereTheUserLeftIt() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint first, moved_to(37, 41), second, never_moved;
    exec_and(help_.get(), [&](modal_dialog* d) {
      first = d->frameGeometry().topLeft();
      d->move(moved_to);
      d->close();
    });
    const QSize outer = help_->frameGeometry().size();
    QCOMPARE(first, QPoint(std::max(0, (screen.width() - outer.width()) / 2),
                           std::max(0, (screen.height() - outer.height()) / 2)));
    exec_and(help_.get(), [&](modal_dialog* d) {
      second = d->pos();
      d->close();
    });
    QCOMPARE(second, moved_to);
    exec_and(about_.get(), [&](modal_dialog* d) {
      never_moved = d->frameGeometry().topLeft();
      d->close();
    });
    const QSize about_outer = about_->frameGeometry().size();
    QCOMPARE(never_moved, QPoint((screen.width() - about_outer.width()) / 2,
                                 (screen.height() - about_outer.height()) / 2));
  }

  void mainWindowTakesNoInputWhileADialogIsOpen() {
    kvalmark::testing::working_directory dir;
    kvalmark::testing::write_file("RATING.TXT", kvalmark::testing::crlf_lines({"P", "1500", "#"}));
    bool blocked = false;
    exec_and(about_.get(), [&](modal_dialog* d) {
      QWindow* main = form_->windowHandle();
      // Through the window system, as a user's click and key would come.
      QTest::mouseClick(main, Qt::LeftButton, {},
                        form_->Button1->mapTo(form_.get(), QPoint(10, 10)));
      QTest::keyClick(main, Qt::Key_X, Qt::AltModifier);
      QTest::qWait(20);
      blocked = form_->isVisible() && !kvalmark::testing::file_exists("RESULTAT.TXT") &&
                QApplication::activeModalWidget() == d;
      d->close();
    });
    QVERIFY(blocked);
    QTRY_VERIFY(form_->isActiveWindow());
    // ...and works as before afterwards.
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QVERIFY(kvalmark::testing::file_exists("RESULTAT.TXT"));
  }

  void helpTextsWrapInsideTheirBoxes() {
    QCOMPARE(help_->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(help_->size(), QSize(459, 404));
    QCOMPARE(help_->Panel1->geometry(), QRect(16, 27, 425, 302));
    QCOMPARE(help_->Panel1->frameShadow(), QFrame::Sunken);
    QCOMPARE(help_->OKButton->geometry(), QRect(172, 347, 92, 30));
    QVERIFY(help_->OKButton->isDefault());
    const QString text1 = QStringLiteral(
        "The file \"Rating.txt\" begins with a player's name on the first line. On the next line "
        "his present rating is written. On the following lines the player's opponents are "
        "written, one per line. Each opponent line begins with the result against ");
    QCOMPARE(help_->Label1->text(), text1);
    QVERIFY(help_->label2->text().startsWith("that opponent (1,x,0)."));
    QVERIFY(help_->label2->text().endsWith("The player's data is completed"));
    QVERIFY(help_->Label3->text().startsWith("by inserting a # at a separate line."));
    QVERIFY(help_->Label3->text().endsWith("below every player's name."));
    QCOMPARE(help_->Label4->text(), QStringLiteral("See also \"Help.txt\"."));
    QCOMPARE(help_->label2->objectName(), QStringLiteral("label2"));
    const struct {
      QLabel* label;
      QRect box;
    } wrapped[] = {{help_->Label1, {8, 8, 400, 80}},
                   {help_->label2, {8, 88, 409, 81}},
                   {help_->Label3, {8, 168, 409, 105}}};
    for (const auto& w : wrapped) {
      QCOMPARE(w.label->geometry(), w.box);
      QVERIFY(w.label->wordWrap());
      QCOMPARE(w.label->font().family(), QStringLiteral("Courier New"));
      const QRect needed =
          QFontMetrics(w.label->font())
              .boundingRect(QRect(0, 0, w.box.width(), 10000), Qt::TextWordWrap, w.label->text());
      QVERIFY2(needed.height() <= w.box.height(), qPrintable(w.label->objectName()));
      QVERIFY2(needed.width() <= w.box.width(), qPrintable(w.label->objectName()));
      QVERIFY(needed.height() > QFontMetrics(w.label->font()).lineSpacing() * 2);  // truly wrapped
    }
  }

  void aboutTexts() {
    QCOMPARE(about_->windowTitle(), QStringLiteral("About..."));
    QCOMPARE(about_->size(), QSize(306, 215));
    QCOMPARE(about_->info1->text(), QStringLiteral("Kvalmark 1.1e"));
    QVERIFY(about_->info1->font().bold());
    QCOMPARE(about_->info1->pos(), QPoint(40, 32));
    QVERIFY(about_->Label1->text().contains("2026"));
    QVERIFY(about_->Label1->text().contains("The Kvalmark developers"));
    QCOMPARE(about_->Label2->geometry(), QRect(40, 112, 128, 16));
    QVERIFY(QFontMetrics(about_->Label2->font()).horizontalAdvance(about_->Label2->text()) <= 128);
    QVERIFY(about_->Label1->geometry().right() < about_->width());
    QCOMPARE(about_->OKButton->geometry(), QRect(99, 159, 90, 30));
    QVERIFY(about_->findChild<QFrame*>(QStringLiteral("Panel1")) == nullptr);
  }

  void dialogsAreFixedAndReused() {
    for (modal_dialog* box : both()) {
      QCOMPARE(box->minimumSize(), box->maximumSize());
      QVERIFY(!(box->windowFlags() & Qt::WindowMinMaxButtonsHint));
      QVERIFY(box->windowFlags() & Qt::WindowCloseButtonHint);
    }
    QPointer<TAboutBox1> same = help_.get();
    for (int i = 0; i < 3; ++i) exec_and(help_.get(), [](modal_dialog* d) { d->close(); });
    QVERIFY(same);
    QCOMPARE(dialogs_.AboutBox1, same.data());
  }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
