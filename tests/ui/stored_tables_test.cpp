// The tables the Win32 program reads (made by ui/shared/layout_table.py)
// against what uic makes of the same stored layouts: every control of each
// table is the Qt form's control of that name, of its kind, at its place,
// with its text, anchors, columns and place in the tab order.
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <span>

#include "Controls_layout.hpp"
#include "Findings_layout.hpp"
#include "GamesAbout_layout.hpp"
#include "GamesHelp_layout.hpp"
#include "Games_layout.hpp"
#include "Kvalmark_layout.hpp"
#include "Newcomer_layout.hpp"
#include "Players_layout.hpp"
#include "Unit1_layout.hpp"
#include "Unit2_layout.hpp"
#include "ui_Controls.h"
#include "ui_Findings.h"
#include "ui_Games.h"
#include "ui_GamesAbout.h"
#include "ui_GamesHelp.h"
#include "ui_Kvalmark.h"
#include "ui_Newcomer.h"
#include "ui_Players.h"
#include "ui_Unit1.h"
#include "ui_Unit2.h"

namespace stored = kvalmark::ui::stored;

namespace {

// Names the exact Qt class uic should have made. Text labels and pictures are both QLabel, so the
// class alone does not tell them apart.
const char* class_for(stored::kind kind) {
  switch (kind) {
    case stored::kind::label:
    case stored::kind::picture: return "QLabel";
    case stored::kind::panel: return "QFrame";
    case stored::kind::tool_button: return "QToolButton";
    case stored::kind::push_button: return "QPushButton";
    case stored::kind::edit: return "QLineEdit";
    case stored::kind::combo_box: return "QComboBox";
    case stored::kind::list_view: return "QTreeWidget";
  }
  // Reached only by a value outside the enumeration; the empty name equals no Qt class, so the
  // comparison fails.
  return "";
}

// QAbstractButton covers tool and push buttons alike. Other kinds give a null string, which
// QString holds equal to an empty one.
QString text_of(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  return {};
}

// The edges come out in a fixed order because they are compared as text: top and right set give
// "top|right", which a form's "right|top" would not match.
QString anchors_of(const stored::anchors& a) {
  QStringList edges;
  if (a.left) edges << QStringLiteral("left");
  if (a.top) edges << QStringLiteral("top");
  if (a.right) edges << QStringLiteral("right");
  if (a.bottom) edges << QStringLiteral("bottom");
  return edges.join(QLatin1Char('|'));
}

// The stored controls that Tab reaches from the first stop, in order, until
// the chain comes round; a control's own parts have no name.
QStringList tab_chain(QWidget* first) {
  QStringList names;
  for (QWidget* w = first; w != nullptr;) {
    names << w->objectName();
    do {
      // Steps at least once, then on past widgets that Tab skips or that have no name. Qt's focus
      // chain is a ring, so coming back to the first widget ends the walk.
      w = w->nextInFocusChain();
    } while (w != first && (!(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty()));
    if (w == first) break;
  }
  return names;
}

// Expects a form that setupUi() has filled. A failed check is recorded and returns from this
// function only, so a test that compares several tables goes on to the next.
void compare(const stored::window& table, QWidget* form) {
  QCOMPARE(QString::fromLatin1(table.name), form->objectName());
  QCOMPARE(QString::fromWCharArray(table.caption), form->windowTitle());
  QCOMPARE(QSize(table.client_width, table.client_height), form->property("clientSize").toSize());
  // One slot for each control, filled by tab position; a tab_order therefore has to be below the
  // number of controls.
  QStringList stops(int(table.controls().size()));
  for (const stored::control& c : table.controls()) {
    const QString name = QString::fromLatin1(c.name);
    auto* control = form->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    // The class must match exactly; a subclass of the expected one fails.
    QCOMPARE(control->metaObject()->className(), class_for(c.type));
    QCOMPARE(control->geometry(), QRect(c.box.x, c.box.y, c.box.width, c.box.height));
    // A null text means the table states none, so nothing is compared.
    if (c.text != nullptr) QCOMPARE(text_of(control), QString::fromWCharArray(c.text));
    const QString anchors = control->property("anchors").toString();
    // A form that states no anchors counts as anchored left and top.
    QCOMPARE(anchors_of(c.anchor), anchors.isEmpty() ? QStringLiteral("left|top") : anchors);
    // Parents and buddies are indexes into the same table. With a negative parent there is no
    // entry to compare with.
    if (c.parent >= 0) {
      QCOMPARE(control->parentWidget()->objectName(),
               QString::fromLatin1(table.controls()[size_t(c.parent)].name));
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) QCOMPARE(c.editable, combo->isEditable());
    if (auto* label = qobject_cast<QLabel*>(control)) {
      const QString buddy = label->buddy() != nullptr ? label->buddy()->objectName() : QString();
      // Checked both ways: a buddy that only the table or only the form has sets a name against an
      // empty string.
      QCOMPARE(
          c.buddy >= 0 ? QString::fromLatin1(table.controls()[size_t(c.buddy)].name) : QString(),
          buddy);
    }
    if (auto* list = qobject_cast<QTreeWidget*>(control)) {
      const QStringList widths = list->property("columnWidths").toString().split(QLatin1Char(' '));
      QCOMPARE(int(c.columns().size()), list->columnCount());
      for (const stored::column& column : c.columns()) {
        // The columns lie in one contiguous span, so the address gives the index: with widths "100
        // 60" the second column is 1 and must be 60 wide.
        const int i = int(&column - c.columns().data());
        QCOMPARE(QString::fromWCharArray(column.title), list->headerItem()->text(i));
        QCOMPARE(column.width, widths[i].toInt());
      }
    }
    QCOMPARE(c.takes_focus, bool(control->focusPolicy() & Qt::TabFocus));
    if (c.tab_order >= 0) stops[c.tab_order] = name;
  }
  // Closes the gaps, so only the order counts: slots "A", empty, "B" become "A", "B".
  stops.removeAll(QString());
  // The walk starts at the table's first stop. It fails on a wrong order, and also on a named
  // control that Tab reaches but the table gives no position.
  if (!stops.isEmpty()) QCOMPARE(tab_chain(form->findChild<QWidget*>(stops.first())), stops);
}

// Builds the layout on a bare Qt window, so none of the program's own window code takes part.
// Window has to be the class that the layout's setupUi() accepts.
template <typename Window, typename Layout>
void compare_form(const stored::window& table) {
  Window form;
  Layout layout;
  layout.setupUi(&form);
  compare(table, &form);
}

}  // namespace

class StoredTablesTest : public QObject {
  Q_OBJECT

 private slots:
  void theMainWindowsTableIsItsLayout() {
    compare_form<QMainWindow, Ui::TSDIAppForm>(stored::Kvalmark_window);
  }
  void theHelpDialogsTableIsItsLayout() {
    compare_form<QDialog, Ui::TAboutBox1>(stored::Unit1_window);
  }
  void theAboutDialogsTableIsItsLayout() {
    compare_form<QDialog, Ui::TAboutBox2>(stored::Unit2_window);
  }
  void theGamesWindowsTablesAreTheirLayouts() {
    compare_form<QMainWindow, Ui::TGamesForm>(stored::Games_window);
    compare_form<QDialog, Ui::TPlayersForm>(stored::Players_window);
    compare_form<QDialog, Ui::TNewcomerForm>(stored::Newcomer_window);
    compare_form<QDialog, Ui::TFindingsForm>(stored::Findings_window);
    compare_form<QDialog, Ui::TGamesHelpForm>(stored::GamesHelp_window);
    compare_form<QDialog, Ui::TGamesAboutForm>(stored::GamesAbout_window);
  }
  void everyNewKindOfControlIsInItsTable() {
    compare_form<QMainWindow, Ui::TControlsForm>(stored::Controls_window);
  }
  void theConstantsNameTheirControls() {
    namespace in = stored::Controls_control;
    // Compared by address: each constant must point at this very table, not at one with equal
    // contents.
    for (const stored::control_ref ref : {in::GameList, in::DateEdit, in::AddButton}) {
      QCOMPARE(ref.layout, &stored::Controls_window);
    }
    // The index must lead back to the control the constant is named after, or code using the
    // constant would reach another control.
    QCOMPARE(stored::Controls_controls[in::WhiteBox.index].name, "WhiteBox");
    QCOMPARE(stored::Kvalmark_controls[stored::Kvalmark_control::Button1.index].name, "Button1");
  }
};

// The forms are never shown, and their geometry is compared as setupUi() leaves it, so the plain
// QTest main will do.
QTEST_MAIN(StoredTablesTest)
#include "stored_tables_test.moc"
