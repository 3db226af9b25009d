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
  kvalmark::ui::dialogs dialogs_;
  std::unique_ptr<TSDIAppForm> form_;
  std::unique_ptr<TAboutBox1> help_;
  std::unique_ptr<TAboutBox2> about_;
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

  void windowSettings() {
    QCOMPARE(form_->objectName(), QStringLiteral("SDIAppForm"));
    QCOMPARE(form_->windowTitle(), QStringLiteral("Kvalmark 1.1e"));
    QCOMPARE(form_->centralWidget()->size(), QSize(475, 334));
    QCOMPARE(form_->centralWidget()->palette().color(QPalette::Window), QColor(255, 0, 0));
    QVERIFY(!form_->windowIcon().isNull());
    QVERIFY(form_->windowFlags() & Qt::WindowMinMaxButtonsHint);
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
    const expected all[] = {
        {form_->Label2,
         "Label2",
         {31, 165, 370, 20},
         "When you press the button the program",
         "Courier New",
         10},
        {form_->Label3,
         "Label3",
         {30, 192, 420, 20},
         "calculates the rating and then terminates.",
         "Courier New",
         10},
        {form_->Label4,
         "Label4",
         {31, 219, 300, 20},
         "The result is in Resultat.txt.",
         "Courier New",
         10},
        {form_->Label5,
         "Label5",
         {28, 135, 319, 20},
         "(according to the 1971 table)",
         "Courier New",
         11},
        {form_->Image1, "Image1", {27, 54, 301, 78}, "", nullptr, 0},
        {form_->SpeedPanel, "SpeedPanel", {0, 0, 475, 38}, "", "System", 10},
        {form_->ExitBtn, "ExitBtn", {84, 3, 31, 31}, "", nullptr, 0},
        {form_->Button1, "Button1", {161, 264, 137, 33}, "Calculate rating", "Goudy Old Style", 10},
    };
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
    QCOMPARE(form_->Label2->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The logo is drawn at its own size from the box's corner.
    QCOMPARE(form_->Image1->pixmap().size(), QSize(302, 76));
    QVERIFY(form_->Image1->alignment() & Qt::AlignTop);
    QVERIFY(!form_->Image1->hasScaledContents());
    QCOMPARE(form_->Image1->pixmap().toImage().pixelColor(0, 0), QColor(255, 0, 0));
    QVERIFY(!form_->Button1->isDefault());
    QCOMPARE(form_->SpeedPanel->frameShadow(), QFrame::Raised);
  }

  void toolBarFollowsTheWidthOnly() {
    form_->resize(700, form_->height() + 50);
    QTest::qWait(20);
    QCOMPARE(form_->SpeedPanel->geometry(), QRect(0, 0, 700, 38));
    QCOMPARE(form_->Button1->geometry(), QRect(161, 264, 137, 33));
    QCOMPARE(form_->Label3->geometry(), QRect(30, 192, 420, 20));
  }

  void menuAndShortCut() {
    const auto menus = form_->MainMenu->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->menu(), form_->FileMenu);
    QCOMPARE(menus[1]->menu(), form_->Hjlp1);
    QCOMPARE(form_->FileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(form_->Hjlp1->title(), QStringLiteral("&Help"));
    QCOMPARE(form_->FileMenu->actions(), QList<QAction*>{form_->ExitItem});
    QCOMPARE(form_->Hjlp1->actions(), (QList<QAction*>{form_->Hjlp2, form_->Om1}));
    QCOMPARE(form_->ExitItem->text(), QStringLiteral("E&xit"));
    QCOMPARE(form_->Hjlp2->text(), QStringLiteral("&Help"));
    QCOMPARE(form_->Om1->text(), QStringLiteral("&About..."));
    QCOMPARE(form_->ExitItem->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
  }

  void exitButtonHintAndPicture() {
    QCOMPARE(form_->ExitBtn->toolTip(), QStringLiteral("Exit"));
    QCOMPARE(form_->ExitBtn->focusPolicy(), Qt::NoFocus);
    const QIcon icon = form_->ExitBtn->icon();
    const QImage normal = icon.pixmap(20, 20, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(20, 20, QIcon::Disabled).toImage();
    QCOMPARE(normal.size(), QSize(20, 20));
    QCOMPARE(normal.pixelColor(0, 19).alpha(), 0);  // olive is transparent
    QVERIFY(normal != disabled);
  }

  void altXEndsTheProgram() {
    QTest::keyClick(form_.get(), Qt::Key_X, Qt::AltModifier);
    QVERIFY(!form_->isVisible());
    QVERIFY(!result_written());
  }

  void exitButtonEndsTheProgram() {
    QTest::mouseClick(form_->ExitBtn, Qt::LeftButton);
    QVERIFY(!form_->isVisible());
  }

  void enterAtStartDoesNothingThenTabAndEnterRuns() {
    write_rating_file();
    QCOMPARE(QApplication::focusWidget(), form_->SpeedPanel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(form_->isVisible());
    QVERIFY(!result_written());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Button1);
    QTest::keyClick(form_->Button1, Qt::Key_Return);
    QVERIFY(result_written());
    QVERIFY(!form_->isVisible());  // a successful run closes the window
  }

  void spaceOnTheButtonRuns() {
    write_rating_file();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(form_->Button1, Qt::Key_Space);
    QVERIFY(result_written());
    QVERIFY(!form_->isVisible());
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
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(text, QStringLiteral("File not found."));
    QCOMPARE(caption, application_title());
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(main_blocked);
    QVERIFY(form_->isVisible());
    QVERIFY(!result_written());

    write_rating_file();
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QVERIFY(result_written());
    QVERIFY(!form_->isVisible());
  }

  void helpAndAboutOpenTheirDialogs() {
    QString shown;
    on_next_modal([&](QWidget* modal) {
      shown = modal->objectName();
      modal->close();
    });
    form_->Hjlp2->trigger();
    QCOMPARE(shown, QStringLiteral("AboutBox1"));
    on_next_modal([&](QWidget* modal) {
      shown = modal->objectName();
      modal->close();
    });
    form_->Om1->trigger();
    QCOMPARE(shown, QStringLiteral("AboutBox2"));
    QVERIFY(form_->isVisible());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
