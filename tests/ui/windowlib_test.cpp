// The parts of the window layer that no platform changes: the title rule,
// hints, and the arithmetic of scaling a stored layout.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "windowlib.hpp"

using namespace kvalmark::ui;

class WindowLibTest : public QObject {
  Q_OBJECT

 private slots:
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

  void fontHeightsRoundDown_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("pixels");
    // 96 logical pixels per inch, as every X desktop gives Qt: factor 0.8.
    QTest::newRow("13 at 96") << 13 << 0.8 << 10;
    QTest::newRow("14 at 96") << 14 << 0.8 << 11;
    QTest::newRow("15 at 96: exactly 12") << 15 << 0.8 << 12;
    QTest::newRow("16 at 96") << 16 << 0.8 << 12;
    QTest::newRow("17 at 96") << 17 << 0.8 << 13;
    QTest::newRow("18 at 96") << 18 << 0.8 << 14;
    QTest::newRow("13 as stored") << 13 << 1.0 << 13;
    QTest::newRow("13 at 144 logical") << 13 << 1.2 << 15;
    QTest::newRow("never below one pixel") << 1 << 0.5 << 1;
  }

  void fontHeightsRoundDown() {
    QFETCH(int, stored);
    QFETCH(double, factor);
    QFETCH(int, pixels);
    QCOMPARE(font_pixel_height(stored, factor), pixels);
  }

  void scalingToAnotherResolutionKeepsProportions() {
    QWidget window;
    window.setProperty("fontHeight", 14);
    auto* fixed = new QLabel(QStringLiteral("x"), &window);
    fixed->setGeometry(100, 50, 200, 20);
    fixed->setProperty("fontHeight", 13);
    auto* sizing = new QLabel(QStringLiteral("a text longer than its scaled box"), &window);
    sizing->setProperty("autoSize", true);
    sizing->setGeometry(10, 10, 40, 20);
    auto* inherits = new QLabel(QStringLiteral("y"), &window);
    auto* picture = new QLabel(&window);
    QPixmap logo(302, 76);
    picture->setPixmap(logo);
    picture->setGeometry(0, 0, 302, 76);
    scale_layout(&window, 0.5);
    QCOMPARE(fixed->geometry(), QRect(50, 25, 100, 10));
    QCOMPARE(fixed->font().pixelSize(), 6);
    QCOMPARE(window.font().pixelSize(), 7);
    QCOMPARE(inherits->font().pixelSize(), 7);  // from the window, as stored
    QCOMPARE(sizing->pos(), QPoint(5, 5));
    QVERIFY(sizing->width() >= sizing->sizeHint().width());  // never clipped
    // Pixel art is never shrunk by the layout's factor: a picture shows a
    // drawing made for the screen's resolution, and one that is none of
    // them keeps its own pixels.
    QCOMPARE(picture->pixmap().size(), QSize(302, 76));
    QCOMPARE(picture->pixmap().devicePixelRatio(), logo.devicePixelRatio());
  }

  void storedHeightsApplyAtScaleOneToo() {
    QWidget window;
    auto* label = new QLabel(QStringLiteral("x"), &window);
    label->setGeometry(8, 8, 400, 80);
    label->setProperty("fontHeight", 13);
    scale_layout(&window, 1.0);
    QCOMPARE(label->geometry(), QRect(8, 8, 400, 80));
    QCOMPARE(QFontInfo(label->font()).pixelSize(), 13);
  }
};

QTEST_MAIN(WindowLibTest)
#include "windowlib_test.moc"
