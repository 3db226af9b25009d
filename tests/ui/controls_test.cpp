// The kinds of control the stored layouts know beyond the program's own
// windows, on the screen through the Qt layer: a test-only layout
// (tests/layouts/Controls.ui) with an edit box, combo boxes, a list view,
// anchors, a tab order and named keys, shown at the screen's resolution.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <cmath>

#include "Controls_layout.hpp"
#include "ui_Controls.h"
#include "ui_test_support.hpp"
#include "windowlib.hpp"

namespace kvalmark::ui {
namespace {

// The test layout's window, made as the program's own windows are.
class TControlsForm : public QMainWindow, public Ui::TControlsForm {
 public:
  TControlsForm() {
    setupUi(this);
    const double factor = layout_scale(this);
    follow_anchors(this, factor);
    scale_layout(this, factor);
    fit_to_client(factor);
  }

 private:
  void fit_to_client(double factor) {
    const QSize client = property("clientSize").toSize() * factor;
    resize(client.width(), client.height() + MainMenu->sizeHint().height());
  }
};

}  // namespace
}  // namespace kvalmark::ui

namespace stored = kvalmark::ui::stored;
using kvalmark::ui::TControlsForm;

namespace {

// The rules written out on their own: lengths at the screen's resolution to
// the nearest pixel, a held far edge at its stored distance from the parent's.
int at(int stored_length, double factor) {
  return static_cast<int>(std::lround(stored_length * factor));
}

QRect expected_box(const stored::control& c, QSize room, double factor) {
  const int right_gap = at(stored::Controls_window.client_width - c.box.x - c.box.width, factor);
  const int bottom_gap = at(stored::Controls_window.client_height - c.box.y - c.box.height, factor);
  int x = at(c.box.x, factor), y = at(c.box.y, factor);
  int width = at(c.box.width, factor), height = at(c.box.height, factor);
  if (c.anchor.right && c.anchor.left) width = room.width() - right_gap - x;
  if (c.anchor.right && !c.anchor.left) x = room.width() - right_gap - width;
  if (c.anchor.bottom && c.anchor.top) height = room.height() - bottom_gap - y;
  if (c.anchor.bottom && !c.anchor.top) y = room.height() - bottom_gap - height;
  return {x, y, width, height};
}

}  // namespace

class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form_ = std::make_unique<TControlsForm>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    factor_ = kvalmark::ui::layout_scale(form_.get());
  }
  void cleanup() { form_.reset(); }

  void everyControlIsWhereItsLayoutPutsIt() {
    const QSize room = form_->ClientArea->size();
    QCOMPARE(room, QSize(at(400, factor_), at(300, factor_)));
    for (const stored::control& c : stored::Controls_window.controls()) {
      auto* control = form_->findChild<QWidget*>(QString::fromLatin1(c.name));
      QCOMPARE(control->geometry(), expected_box(c, room, factor_));
      QVERIFY2(control->isVisible(), c.name);
    }
    QCOMPARE(form_->DateEdit->text(), QStringLiteral("2026-12-25"));
    QVERIFY(form_->WhiteBox->isEditable());
    QVERIFY(!form_->ResultBox->isEditable());
    // Every word inside its box: the label, the button, the edit's date.
    for (const auto& fit : kvalmark::testing::text_fits(form_.get())) {
      QVERIFY2(fit.fits(), qPrintable(fit.describe()));
    }
    const QFontMetrics edit(form_->DateEdit->font());
    QVERIFY(edit.horizontalAdvance(form_->DateEdit->text()) <
            form_->DateEdit->contentsRect().width());
    kvalmark::testing::screenshot(QStringLiteral("controls"));
  }

  void theListsColumnsHaveTheirTitlesAndStoredWidths() {
    const stored::control& list =
        stored::Controls_controls[stored::Controls_control::GameList.index];
    QCOMPARE(form_->GameList->columnCount(), int(list.columns().size()));
    for (const stored::column& column : list.columns()) {
      const int i = int(&column - list.columns().data());
      QCOMPARE(form_->GameList->headerItem()->text(i), QString::fromWCharArray(column.title));
      QCOMPARE(form_->GameList->header()->sectionSize(i), at(column.width, factor_));
    }
  }

  void theScalingLeavesTheControlsOwnPartsAlone() {
    // A combo's edit box fills it as the combo lays it out, and its font is
    // the combo's; a list view's header is as high as its font needs.
    QLineEdit* inner = form_->WhiteBox->lineEdit();
    QVERIFY(inner != nullptr);
    QVERIFY(form_->WhiteBox->rect().contains(inner->geometry()));
    QCOMPARE(inner->font().pixelSize(), form_->WhiteBox->font().pixelSize());
    QVERIFY(form_->GameList->header()->height() < form_->GameList->height() / 2);
  }

  void anchoredControlsFollowTheWindowsSize() {
    form_->resize(form_->width() + 120, form_->height() + 70);
    QTRY_COMPARE(form_->ClientArea->width(), at(400, factor_) + 120);
    const QSize room = form_->ClientArea->size();
    for (const stored::control& c : stored::Controls_window.controls()) {
      auto* control = form_->findChild<QWidget*>(QString::fromLatin1(c.name));
      QTRY_COMPARE(control->geometry(), expected_box(c, room, factor_));
    }
    // The list grew both ways, the button moved with the corner.
    QCOMPARE(form_->GameList->width(), at(380, factor_) + 120);
    QCOMPARE(form_->AddButton->x(), at(300, factor_) + 120);
    kvalmark::testing::screenshot(QStringLiteral("controls-resized"));
  }

  void tabGoesThroughTheStoredOrder() {
    form_->DateEdit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form_->DateEdit);
    for (QWidget* next :
         {static_cast<QWidget*>(form_->WhiteBox), static_cast<QWidget*>(form_->ResultBox),
          static_cast<QWidget*>(form_->AddButton), static_cast<QWidget*>(form_->GameList),
          static_cast<QWidget*>(form_->DateEdit)}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      // An editable combo hands the focus on to its own edit box.
      if (focus != nullptr && focus->parentWidget() == next) focus = next;
      QCOMPARE(focus, next);
    }
  }

  void namedKeysWorkTheirItems() {
    QCOMPARE(form_->DeleteItem->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(form_->RenameItem->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(form_->UndoItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    form_->GameList->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form_->GameList);
    for (auto [action, key] : {std::pair{form_->DeleteItem, QKeyCombination(Qt::Key_Delete)},
                               std::pair{form_->RenameItem, QKeyCombination(Qt::Key_F2)},
                               std::pair{form_->UndoItem, Qt::CTRL | Qt::Key_Z}}) {
      QSignalSpy triggered(action, &QAction::triggered);
      QTest::keyClick(form_->GameList, key.key(), key.keyboardModifiers());
      QCOMPARE(triggered.count(), 1);
    }
  }

 private:
  std::unique_ptr<TControlsForm> form_;
  double factor_ = 1.0;
};

KVALMARK_WINDOW_TEST_MAIN(ControlsTest)
#include "controls_test.moc"
