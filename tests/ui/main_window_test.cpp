#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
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
using kvalmark::testing::on_next_modal;

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::optional<kvalmark::testing::program_windows> w_;
  std::optional<kvalmark::testing::working_directory> dir_;

  void write_rating_file() {
    kvalmark::testing::write_file(
        "RATING.TXT", kvalmark::testing::crlf_lines({"Player A", "1850", "1 1900", "#"}));
  }
  bool result_written() { return kvalmark::testing::file_exists("RESULTAT.TXT"); }

 private slots:
  void initTestCase() {
    initialise_application(*qApp);
    QVERIFY(QFont("Courier New").exactMatch() ||
            QFontInfo(QFont("Courier New")).family() == QStringLiteral("Liberation Mono"));
  }

  void init() {
    dir_.emplace();
    w_.emplace();
    QVERIFY(QTest::qWaitForWindowActive(w_->form.get()));
  }

  void cleanup() {
    w_.reset();
    dir_.reset();
  }

  void titleRule() {
    QCOMPARE(application_title(QStringLiteral("/usr/bin/kvalmark")), QStringLiteral("kvalmark"));
    QCOMPARE(application_title(QStringLiteral("C:/KVALMARK.EXE")), QStringLiteral("Kvalmark"));
    QCOMPARE(application_title(QStringLiteral("kval.mark.exe")), QStringLiteral("kval"));
    QCOMPARE(application_title(QStringLiteral("/opt/X")), QStringLiteral("X"));
  }

  void hintSplitsAtFirstBar() {
    QWidget w;
    set_hint(&w, QStringLiteral("Exit|Leaves|now"));
    QCOMPARE(w.toolTip(), QStringLiteral("Exit"));
    QCOMPARE(w.statusTip(), QStringLiteral("Leaves|now"));
  }

  void scalingToAnotherResolutionKeepsProportions() {
    QWidget window;
    auto* fixed = new QLabel(QStringLiteral("x"), &window);
    fixed->setGeometry(100, 50, 200, 20);
    auto* sizing = new QLabel(QStringLiteral("a text longer than its scaled box"), &window);
    sizing->setProperty("autoSize", true);
    sizing->setGeometry(10, 10, 40, 20);
    auto* picture = new QLabel(&window);
    QPixmap logo(302, 76);
    picture->setPixmap(logo);
    picture->setGeometry(0, 0, 302, 76);
    scale_layout(&window, 0.5);
    QCOMPARE(fixed->geometry(), QRect(50, 25, 100, 10));
    QCOMPARE(sizing->pos(), QPoint(5, 5));
    QVERIFY(sizing->width() >= sizing->sizeHint().width());  // never clipped
    QCOMPARE(picture->pixmap().deviceIndependentSize(), QSizeF(151, 38));
  }

  void windowSettings() {
    QCOMPARE(w_->form->objectName(), QStringLiteral("SDIAppForm"));
    QCOMPARE(w_->form->windowTitle(), QStringLiteral("Kvalmark 1.1e"));
    QCOMPARE(w_->form->centralWidget()->size(), QSize(475, 334));
    QCOMPARE(w_->form->centralWidget()->palette().color(QPalette::Window), QColor(255, 0, 0));
    QVERIFY(!w_->form->windowIcon().isNull());
    QVERIFY(w_->form->windowFlags() & Qt::WindowMinMaxButtonsHint);
  }

  void componentsTextsAndGeometry() {
    struct expected {
      QWidget* widget;
      const char* name;
      QRect geometry;
      const char* text;
      const char* family;
      int points;
    };
    // clang-format off
    const expected all[] = {
        {w_->form->Label2, "Label2", {31, 165, 370, 20}, "When you press the button the program", "Courier New", 10},
        {w_->form->Label3, "Label3", {30, 192, 420, 20}, "calculates the rating and then terminates.", "Courier New", 10},
        {w_->form->Label4, "Label4", {31, 219, 300, 20}, "The result is in Resultat.txt.", "Courier New", 10},
        {w_->form->Label5, "Label5", {28, 135, 319, 20}, "(according to the 1971 table)", "Courier New", 11},
        {w_->form->Image1, "Image1", {27, 54, 301, 78}, "", nullptr, 0},
        {w_->form->SpeedPanel, "SpeedPanel", {0, 0, 475, 38}, "", "System", 10},
        {w_->form->ExitBtn, "ExitBtn", {84, 3, 31, 31}, "", nullptr, 0},
        {w_->form->Button1, "Button1", {161, 264, 137, 33}, "Calculate rating", "Goudy Old Style", 10},
    };
    // clang-format on
    for (const auto& e : all) {
      QVERIFY2(e.widget != nullptr, e.name);
      QCOMPARE(e.widget->objectName(), QString::fromLatin1(e.name));
      QCOMPARE(e.widget->geometry(), e.geometry);
      if (auto* label = qobject_cast<QLabel*>(e.widget)) QCOMPARE(label->text(), QString(e.text));
      if (auto* button = qobject_cast<QPushButton*>(e.widget)) {
        QCOMPARE(button->text(), QString(e.text));
      }
      if (e.family != nullptr) {
        QCOMPARE(e.widget->font().family(), QString(e.family));
        QCOMPARE(e.widget->font().pointSize(), e.points);
      }
    }
    // Labels text is black on the window's red.
    QCOMPARE(w_->form->Label2->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The logo is drawn at its own size from the box's corner.
    QCOMPARE(w_->form->Image1->pixmap().size(), QSize(302, 76));
    QVERIFY(w_->form->Image1->alignment() & Qt::AlignTop);
    QVERIFY(!w_->form->Image1->hasScaledContents());
    QCOMPARE(w_->form->Image1->pixmap().toImage().pixelColor(0, 0), QColor(255, 0, 0));
    QVERIFY(!w_->form->Button1->isDefault());
    QCOMPARE(w_->form->SpeedPanel->frameShadow(), QFrame::Raised);
  }

  void toolBarFollowsTheWidthOnly() {
    w_->form->resize(700, w_->form->height() + 50);
    QTest::qWait(20);
    QCOMPARE(w_->form->SpeedPanel->geometry(), QRect(0, 0, 700, 38));
    QCOMPARE(w_->form->Button1->geometry(), QRect(161, 264, 137, 33));
    QCOMPARE(w_->form->Label3->geometry(), QRect(30, 192, 420, 20));
  }

  void menuAndShortCut() {
    const auto menus = w_->form->MainMenu->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->menu(), w_->form->FileMenu);
    QCOMPARE(menus[1]->menu(), w_->form->Hjlp1);
    QCOMPARE(w_->form->FileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(w_->form->Hjlp1->title(), QStringLiteral("&Help"));
    QCOMPARE(w_->form->FileMenu->actions(), QList<QAction*>{w_->form->ExitItem});
    QCOMPARE(w_->form->Hjlp1->actions(), (QList<QAction*>{w_->form->Hjlp2, w_->form->Om1}));
    QCOMPARE(w_->form->ExitItem->text(), QStringLiteral("E&xit"));
    QCOMPARE(w_->form->Hjlp2->text(), QStringLiteral("&Help"));
    QCOMPARE(w_->form->Om1->text(), QStringLiteral("&About..."));
    QCOMPARE(w_->form->ExitItem->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
  }

  void exitButtonHintAndPicture() {
    QCOMPARE(w_->form->ExitBtn->toolTip(), QStringLiteral("Exit"));
    QCOMPARE(w_->form->ExitBtn->focusPolicy(), Qt::NoFocus);
    const QIcon icon = w_->form->ExitBtn->icon();
    const QImage normal = icon.pixmap(20, 20, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(20, 20, QIcon::Disabled).toImage();
    QCOMPARE(normal.size(), QSize(20, 20));
    QCOMPARE(normal.pixelColor(0, 19).alpha(), 0);  // olive is transparent
    QVERIFY(normal != disabled);
  }

  void altXEndsTheProgram() {
    QTest::keyClick(w_->form.get(), Qt::Key_X, Qt::AltModifier);
    QVERIFY(!w_->form->isVisible());
    QVERIFY(!result_written());
  }

  void exitButtonEndsTheProgram() {
    QTest::mouseClick(w_->form->ExitBtn, Qt::LeftButton);
    QVERIFY(!w_->form->isVisible());
  }

  void enterAtStartDoesNothingThenTabAndEnterRuns() {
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

  void shiftTabAlsoReachesTheButton() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w_->form->Button1);
  }

  void altLettersOpenTheMenus() {
    for (auto [key, menu] :
         {std::pair{Qt::Key_F, w_->form->FileMenu}, std::pair{Qt::Key_H, w_->form->Hjlp1}}) {
      QTest::keyClick(w_->form.get(), key, Qt::AltModifier);
      QTRY_VERIFY(menu->isVisible());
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

  void failedRunShowsTheErrorBoxAndTheWindowStaysUsable() {
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool main_blocked = false;
    on_next_modal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      text = box->text();
      caption = box->windowTitle();
      icon = box->icon();
      buttons = box->buttons().size();
      main_blocked = QApplication::activeModalWidget() == box && box->isModal();
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(w_->form->Button1, Qt::LeftButton);
    QCOMPARE(text, QStringLiteral("File not found."));
    QCOMPARE(caption, application_title());
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(main_blocked);
    QVERIFY(w_->form->isVisible());
    QVERIFY(!result_written());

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
    on_next_modal([&](QWidget* modal) {
      shown = modal->objectName();
      modal->close();
    });
    w_->form->Om1->trigger();
    QCOMPARE(shown, QStringLiteral("AboutBox2"));
    QVERIFY(w_->form->isVisible());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
