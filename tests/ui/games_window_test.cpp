// The games program's windows as a person meets them: on X with a window
// manager at the resolutions desktops are set to (tests/ui/desktop.sh), where
// the keys come from outside the program (xdotool), and on a Wayland
// compositor (tests/ui/weston.sh), where they cannot. The files the window
// writes are held against what kvalmark-cli writes for the same entries.
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Findings_layout.hpp"
#include "GamesAbout_layout.hpp"
#include "GamesHelp_layout.hpp"
#include "Games_layout.hpp"
#include "Newcomer_layout.hpp"
#include "Players_layout.hpp"
#include "games_program.hpp"
#include "window_test_support.hpp"
#include "windowlib.hpp"

namespace stored = kvalmark::ui::stored;
using namespace kvalmark::testing;
using kvalmark::ui::games_program;

namespace {

// A name, then a rating after the last space; init() splits them there. Tests lean on this set:
// "b" must begin words in more than one name, and the calculation must report six players, so a
// change here reaches them.
const QStringList club = {"Anna Berg 1850", "Bo Lind 1720",
                          "Carl Ek 1600",   QString::fromUtf8("\u00c5sa \u00d6berg 1910"),
                          "Dan Holm 1500",  "Eva Sund 1780"};

int at(int stored_length, double factor) {
  return static_cast<int>(std::lround(stored_length * factor));
}

// Where the layout puts a control of `window` in a client area of `room`.
QRect expected_box(const stored::window& window, const stored::control& c, QSize room,
                   double factor) {
  // Two units meet here: the control's box and the window's client size are stored lengths, scaled
  // through the lambda, while `room` is already in real pixels.
  const auto box =
      stored::anchored(c.box, c.anchor, window.client_width, window.client_height, room.width(),
                       room.height(), [factor](int length) { return at(length, factor); });
  return {box.x, box.y, box.width, box.height};
}

// Every control of `table` in `form` where the layout puts it, in a room
// of the client area's size (a panel's controls in the panel's own).
void compare_places(const stored::window& table, QWidget* form, QWidget* client, double factor) {
  // The controls are found by object name, so a name that differs between table and form fails at
  // once. As in the other helpers here, a failed check leaves this function alone: the test is
  // marked failed, but its caller goes on.
  for (const stored::control& c : table.controls()) {
    auto* control = form->findChild<QWidget*>(QString::fromLatin1(c.name));
    QVERIFY2(control != nullptr, c.name);
    // A negative parent means the control sits on the window itself; otherwise it is an index into
    // the same table.
    const bool on_panel = c.parent >= 0;
    const stored::control* panel = on_panel ? &table.controls()[size_t(c.parent)] : nullptr;
    // Stands in for the window when the control lies on a panel: the panel's stored size becomes
    // the client area, so anchors are measured from the panel's edges.
    const stored::window room_layout = on_panel ? stored::window{.client_width = panel->box.width,
                                                                 .client_height = panel->box.height}
                                                : table;
    const QSize room = on_panel ? control->parentWidget()->size() : client->size();
    QCOMPARE(control->geometry(), expected_box(room_layout, c, room, factor));
    QVERIFY2(control->isVisible(), c.name);
  }
}

void every_word_fits(QWidget* window) {
  for (const auto& fit : text_fits(window)) QVERIFY2(fit.fits(), qPrintable(fit.describe()));
  const QStringList outside = controls_outside_their_parent(window);
  QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
}

// Each cell's text inside its column, each title inside its header section.
void every_cell_fits(QTreeWidget* list) {
  const QFontMetrics metrics(list->font());
  // The style keeps this margin on both sides of a cell's text. With a margin of 3, a column of
  // 120 pixels leaves 114 for the text.
  const int margin = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
  for (int column = 0; column < list->columnCount(); ++column) {
    const int room = list->header()->sectionSize(column) - margin;
    const QString title = list->headerItem()->text(column);
    // Measured with the header's own font, which may differ from the list's.
    QVERIFY2(list->header()->fontMetrics().horizontalAdvance(title) <= room, qPrintable(title));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      const QString text = list->topLevelItem(row)->text(column);
      QVERIFY2(metrics.horizontalAdvance(text) <= room, qPrintable(text));
    }
  }
}

// For its lifetime, a modal window that stays up `patience_ms` is closed and
// named: a test fails rather than waits on it for ever.
class unexpected_modals {
 public:
  // Looks every 100 ms instead of waiting on a signal. The clock starts at the first tick that
  // finds a modal window, and the window is closed at the first tick past the patience, so a
  // little later than `patience_ms`.
  explicit unexpected_modals(int patience_ms = 2000) {
    // Capturing `this` holds because timer_ is a member: the connection goes when the object does.
    QObject::connect(&timer_, &QTimer::timeout, [this, patience_ms] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) {
        // No modal window at this tick, so the time is not carried over to the next one that
        // opens.
        since_.invalidate();
      } else if (!since_.isValid()) {
        since_.start();
      } else if (since_.elapsed() > patience_ms) {
        // The object name Qt gives the text label of a QMessageBox. Other dialogs have no such
        // label and are recorded by their object name alone.
        const auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen_ << modal->objectName() + QStringLiteral(": ") + (label ? label->text() : QString());
        modal->close();
        // A window opened after this one gets the full patience again.
        since_.invalidate();
      }
    });
    timer_.start(100);
  }
  const QStringList& seen() const { return seen_; }

 private:
  QTimer timer_;
  QElapsedTimer since_;
  QStringList seen_;
};

// Runs `action` on the next modal window that `wanted` names, as soon as it
// shows, from the event loop it runs itself.
void when_shown(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> action) {
  // Made on the heap with qApp as parent because it has to outlive this call: the window it waits
  // for opens later.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, wanted, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && wanted(modal)) {
      // Stopped before `action` runs, since `action` may spin the event loop and a live timer
      // would then call it a second time. deleteLater() keeps the timer, and with it this lambda
      // and its captures, alive until `action` has returned.
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
}
bool is_question(QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; }

// A file that cannot be opened reads as "(none)", so it never passes for an empty one.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

}  // namespace

// Each comparison needs two folders with the same club. The program works in work_, the current
// directory, while the same entries go through kvalmark-cli in twin_, and the files must then
// agree byte for byte. Files a test prepares are written before start(), which builds the program.
// Tests that need keys from outside skip themselves off X; the rest run on both platforms.
class GamesWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(work_.isValid() && twin_.isValid());
    // The two folders live as long as the test object, so each test begins by removing them with
    // their contents and making them again.
    QDir(work_.path()).removeRecursively();
    QDir(twin_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(work_.path()) && QDir().mkpath(twin_.path()));
    for (const QString& folder : {work_.path(), twin_.path()}) {
      for (const QString& player : club) {
        // For "Anna Berg 1850" the last space is at 9: left(9) is "Anna Berg" and mid(10) is
        // "1850". Searching from the end keeps the space inside the name.
        const qsizetype last = player.lastIndexOf(' ');
        QVERIFY(cli(folder, {"player", "add", player.left(last), player.mid(last + 1)}));
      }
    }
    // From here on a bare name such as "GAMES.TXT" means the program's folder; files of the twin
    // need their full path.
    QVERIFY(QDir::setCurrent(work_.path()));
  }
  void cleanup() {
    // Null when a test was skipped or needed no program, hence the test for it first.
    if (watchdog_) QVERIFY2(watchdog_->seen().isEmpty(), qPrintable(watchdog_->seen().join(' ')));
    watchdog_.reset();
    program_.reset();
    // Steps out of the work folder, which the next init() removes.
    QDir::setCurrent(QDir::tempPath());
  }

  void everyWordIsOnScreenInsideItsBox() {
    for (const QStringList& game :
         {QStringList{"anna", "1-0", "bo"}, {"\u00e5sa", "x-x", "carl"}}) {
      QVERIFY(cli(work_.path(), QStringList{"game", "add"} + game));
    }
    start();
    auto* form = &program_->GamesForm;
    QCOMPARE(form->windowTitle(), stated_identity("caption"));
    QCOMPARE(form->GameList->topLevelItemCount(), 2);
    // The entry was made with a lower-case beginning of the name; the list must show the full name
    // as the club has it.
    QCOMPARE(form->GameList->topLevelItem(1)->text(2), QString::fromUtf8("\u00c5sa \u00d6berg"));
    QVERIFY(!form->StatusLine->text().isEmpty());
    every_word_fits(form);
    every_cell_fits(form->GameList);
    screenshot(QStringLiteral("games"));
    for (QWidget* dialog : dialogs()) {
      QWidget* shown = nullptr;
      // Set before exec() below, which returns when this callback closes the dialog. `shown` stays
      // null if no dialog came up, and the comparison then fails.
      on_next_modal([&shown](QWidget* modal) {
        shown = modal;
        every_word_fits(modal);
        if (auto* list = modal->findChild<QTreeWidget*>()) every_cell_fits(list);
        screenshot(QStringLiteral("games-") + modal->objectName());
        modal->close();  // as its close box does
      });
      static_cast<QDialog*>(dialog)->exec();
      QCOMPARE(shown, dialog);
    }
  }

  void everyControlIsWhereItsLayoutPutsIt() {
    start();
    auto* form = &program_->GamesForm;
    const QSize room = form->ClientArea->size();
    // Still the stored size, so no anchor has moved anything yet; the resizing test covers that.
    QCOMPARE(room, QSize(at(stored::Games_window.client_width, factor_),
                         at(stored::Games_window.client_height, factor_)));
    compare_places(stored::Games_window, form, form->ClientArea, factor_);
    // factor_ is taken from the program, so a wrong factor would agree with itself in the
    // comparison above. Here no factor takes part, and the stored numbers must come out unchanged.
    if (desktop_dpi() == 120) {
      // At the layouts' own resolution, exactly as stored.
      for (const stored::control& c : stored::Games_window.controls()) {
        auto* control = form->findChild<QWidget*>(QString::fromLatin1(c.name));
        QCOMPARE(control->geometry(), QRect(c.box.x, c.box.y, c.box.width, c.box.height));
      }
    }
    const stored::control& list = stored::Games_controls[stored::Games_control::GameList.index];
    for (const stored::column& column : list.columns()) {
      // The column's place in the stored table, taken from its address, is also its section in the
      // header.
      const int i = int(&column - list.columns().data());
      QCOMPARE(form->GameList->header()->sectionSize(i), at(column.width, factor_));
    }
    const std::pair<QWidget*, const stored::window*> dialog_layouts[] = {
        {&program_->PlayersForm, &stored::Players_window},
        {&program_->NewcomerForm, &stored::Newcomer_window},
        {&program_->FindingsForm, &stored::Findings_window},
        {&program_->GamesHelpForm, &stored::GamesHelp_window},
        {&program_->GamesAboutForm, &stored::GamesAbout_window}};
    for (const auto& [dialog, table] : dialog_layouts) {
      QCOMPARE(dialog->size(),
               QSize(at(table->client_width, factor_), at(table->client_height, factor_)));
      // Shown without exec(), so the test keeps control. It has to be on screen because
      // compare_places() asks that every control be visible.
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      compare_places(*table, dialog, dialog, factor_);
      dialog->hide();
    }
  }

  void anchoredControlsFollowTheWindowsSize() {
    start();
    auto* form = &program_->GamesForm;
    const QSize before = form->ClientArea->size();
    const QRect list = form->GameList->geometry(), white = form->WhiteBox->geometry();
    const QRect button = form->DeleteButton->geometry(), status = form->StatusLine->geometry();
    // Real pixels, not stored lengths, so the differences below are the same at every factor.
    form->resize(form->width() + 200, form->height() + 120);
    // The new size takes effect once the window manager has answered, so it is waited for.
    QTRY_COMPARE(form->ClientArea->size(), before + QSize(200, 120));
    compare_places(stored::Games_window, form, form->ClientArea, factor_);
    // The list grew both ways, the entry row went down with the bottom, the
    // buttons with the corner, the status line across.
    QCOMPARE(form->GameList->geometry(), list.adjusted(0, 0, 200, 120));
    QCOMPARE(form->WhiteBox->geometry(), white.translated(0, 120));
    QCOMPARE(form->DeleteButton->geometry(), button.translated(200, 120));
    QCOMPARE(form->StatusLine->geometry(), status.adjusted(0, 0, 200, 0));
    every_word_fits(form);
    screenshot(QStringLiteral("games-resized"));
  }

  void tenGamesByKeysAloneGiveTheFilesTheCliGives() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    start();
    auto* form = &program_->GamesForm;
    // Passed to the cli for every game, to match the date the window fills in by itself.
    const QString today = QString::fromStdString(kvalmark::entry::today());
    // The window gets the typed beginnings and the cli the full names, so equal files prove that
    // each beginning found the right player. The entries cover first names, surnames, capitals,
    // letters outside ASCII and, in "anna b", a beginning that runs across two words.
    struct typed_game {
      QString white, result, black;  // as typed, by the beginnings of words
      QString white_name, result_text, black_name;
    };
    const QString asa = QString::fromUtf8("\u00c5sa \u00d6berg");
    const typed_game games[] = {
        {"ann", "1", "bo", "Anna Berg", "1-0", "Bo Lind"},
        {QString::fromUtf8("\u00f6b"), "x", "carl", asa, "x-x", "Carl Ek"},
        {"dan", "0", "eva", "Dan Holm", "0-1", "Eva Sund"},
        {"lind", "X", "ek", "Bo Lind", "x-x", "Carl Ek"},
        {"sund", "1", "ber", "Eva Sund", "1-0", "Anna Berg"},
        {QString::fromUtf8("\u00e5"), "0", "holm", asa, "0-1", "Dan Holm"},
        {"carl", "1", "dan", "Carl Ek", "1-0", "Dan Holm"},
        {"EVA", "x", "BO", "Eva Sund", "x-x", "Bo Lind"},
        {"anna b", "0", QString::fromUtf8("\u00c5SA"), "Anna Berg", "0-1", asa},
        {"bo", "1", "sun", "Bo Lind", "1-0", "Eva Sund"}};
    // Runs beside the watchdog from start() with the much shorter default patience: an unexpected
    // question is closed after about two seconds, and its text goes into the failure message.
    const unexpected_modals none;
    for (const typed_game& game : games) {
      QVERIFY2(enter_by_keys(game.white, game.result, game.black),
               qPrintable(game.white + QLatin1Char(' ') + none.seen().join(QLatin1Char(' '))));
      QVERIFY(cli(twin_.path(), {"game", "add", "--date", today, game.white_name, game.result_text,
                                 game.black_name}));
    }
    QCOMPARE(form->GameList->topLevelItemCount(), 10);
    QCOMPARE(form->GameList->topLevelItem(1)->text(2), asa);
    QCOMPARE(contents("GAMES.TXT"), contents(twin_.path() + "/GAMES.TXT"));
    QCOMPARE(contents("CLUB.TXT"), contents(twin_.path() + "/CLUB.TXT"));
    screenshot(QStringLiteral("games-ten"));
    // Written from the menu by its key.
    QVERIFY(keys({"ctrl+s"}));
    // The file appears some time after the key, so it is waited for before it is read.
    QVERIFY(wait_until([] { return QFile::exists("RATING.TXT"); }));
    QVERIFY(cli(twin_.path(), {"write"}));
    QCOMPARE(contents("RATING.TXT"), contents(twin_.path() + "/RATING.TXT"));
  }

  // Every step is repeated by the cli in the twin folder. Undo and redo are held against copies of
  // the file kept from earlier in the test. The fixed date keeps both folders alike whatever day
  // the test runs.
  void aCorrectionADeletionUndoAndRedo() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    for (const QString& folder : {work_.path(), twin_.path()}) {
      for (const QStringList& game :
           {QStringList{"anna", "1-0", "bo"}, {"carl", "x-x", "dan"}, {"eva", "0-1", "anna"}}) {
        QVERIFY(cli(folder, QStringList{"game", "add", "--date", "2026-12-18"} + game));
      }
    }
    start();
    auto* form = &program_->GamesForm;
    // To the list (backwards past the date), its second game, F2: the row
    // holds it; a new white and Enter keep the correction.
    QVERIFY(keys({"shift+Tab", "shift+Tab"}));
    QVERIFY(wait_until([form] { return form->GameList->hasFocus(); }));
    QVERIFY(keys({"Home", "Down", "F2"}));
    // Counted from 0, so 1 is the second game; the cli counts from 1 and gets "2" for the same
    // one.
    QVERIFY(wait_until([form] { return form->corrected_game() == 1u; }));
    QCOMPARE(form->WhiteBox->currentText(), QStringLiteral("Carl Ek"));
    // Goes in for "Carl Ek", so the old name must not be left standing before it.
    QVERIFY(type_text("eva"));
    QVERIFY(keys({"Return"}));
    QVERIFY(wait_until([form] { return !form->corrected_game(); }));
    QVERIFY(cli(twin_.path(), {"game", "edit", "2", "--date", "2026-12-18", "eva", "x-x", "dan"}));
    QCOMPARE(contents("GAMES.TXT"), contents(twin_.path() + "/GAMES.TXT"));
    // What Ctrl+Z must bring back after the deletion, byte for byte.
    const QByteArray corrected = contents("GAMES.TXT");
    // The first game deleted by Del in the list, back by Ctrl+Z, gone again by Ctrl+Y.
    QVERIFY(keys({"shift+Tab", "shift+Tab"}));
    QVERIFY(wait_until([form] { return form->GameList->hasFocus(); }));
    QVERIFY(keys({"Home", "Delete"}));
    QVERIFY(wait_until([form] { return form->GameList->topLevelItemCount() == 2; }));
    QVERIFY(cli(twin_.path(), {"game", "delete", "1"}));
    QCOMPARE(contents("GAMES.TXT"), contents(twin_.path() + "/GAMES.TXT"));
    // What Ctrl+Y must give again after the undo.
    const QByteArray deleted = contents("GAMES.TXT");
    QVERIFY(keys({"ctrl+z"}));
    QVERIFY(wait_until([form] { return form->GameList->topLevelItemCount() == 3; }));
    QCOMPARE(contents("GAMES.TXT"), corrected);
    QVERIFY(keys({"ctrl+y"}));
    QVERIFY(wait_until([form] { return form->GameList->topLevelItemCount() == 2; }));
    QCOMPARE(contents("GAMES.TXT"), deleted);
    screenshot(QStringLiteral("games-corrected"));
  }

  void aNameNotInTheClubIsEnteredAsAPlayerOutsideIt() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    start();
    auto* newcomer = &program_->NewcomerForm;
    // Asked about the name, the officer types his rating and takes him as
    // a player outside the club, by the button's key.
    bool asked = false;
    // Registered before the entry is typed, because the dialog opens on that entry's last key. The
    // callback works inside the dialog's event loop, where enter_by_keys() cannot get on until the
    // dialog has closed.
    on_next_modal([newcomer, &asked](QWidget* modal) {
      asked = modal == newcomer && wait_until_active(newcomer) &&
              newcomer->QuestionLabel->text().contains(QStringLiteral("Jan Gast"));
      every_word_fits(newcomer);
      screenshot(QStringLiteral("games-newcomer"));
      // If a key did not get through, the dialog is closed here so that the entry ends and fails
      // instead of waiting.
      if (!type_text("2105") || !keys({"alt+o"})) newcomer->close();
    });
    QVERIFY(enter_by_keys("Jan Gast", "1", "bo"));
    QVERIFY(asked);
    const QString today = QString::fromStdString(kvalmark::entry::today());
    // The cli takes a player outside the club as a rating followed by the name.
    QVERIFY(cli(twin_.path(), {"game", "add", "--date", today, "2105 Jan Gast", "1-0", "bo"}));
    QCOMPARE(contents("GAMES.TXT"), contents(twin_.path() + "/GAMES.TXT"));
    QCOMPARE(contents("CLUB.TXT"), contents(twin_.path() + "/CLUB.TXT"));
  }

  // Typed step by step and not with enter_by_keys(), which succeeds only if the list grows by a
  // game; here it must stay empty.
  void aBeginningOfSeveralNamesIsRefusedNotTakenForANewName() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    start();
    auto* form = &program_->GamesForm;
    QString said;
    when_shown(is_question, [&said](QWidget* box) {
      // Filled before the box is answered, so a text that is not empty also tells the wait below
      // that the question came.
      said = static_cast<QMessageBox*>(box)->text();
      (void)(wait_until_active(box) && keys({"Return"}));
    });
    // "b" begins Anna Berg's and Bo Lind's names.
    QVERIFY(type_text("b"));
    QVERIFY(keys({"Tab", "1", "Tab"}));
    QVERIFY(type_text("carl"));
    QVERIFY(keys({"Return"}));
    QVERIFY(wait_until([&said] { return !said.isEmpty(); }));
    QVERIFY2(said.startsWith(QStringLiteral("\"b\" begins more than one member's name")),
             qPrintable(said));
    QCOMPARE(form->GameList->topLevelItemCount(), 0);
    // The typed text stays in the box, ready to be completed.
    QCOMPARE(form->WhiteBox->currentText(), QStringLiteral("b"));
    QVERIFY(!QFile::exists("GAMES.TXT") || contents("GAMES.TXT").isEmpty());
  }

  void calculateGivesTheCliResultAndOpensTheListPage() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    for (const QString& folder : {work_.path(), twin_.path()}) {
      for (const QStringList& game : {QStringList{"anna", "1-0", "bo"},
                                      {"carl", "x-x", "dan"},
                                      {"eva", "0-1", "anna"},
                                      {"bo", "1-0", "eva"}}) {
        QVERIFY(cli(folder, QStringList{"game", "add", "--date", "2026-12-18"} + game));
      }
    }
    const QString hook = work_.path() + "/opened.txt";
    // Set before the program is built. The test expects the page's path in this file instead of an
    // open browser.
    qputenv("KVALMARK_OPEN_PAGE", QFile::encodeName(hook));
    start();
    auto* form = &program_->GamesForm;
    QVERIFY(keys({"F9"}));
    QVERIFY(wait_until([] { return QFile::exists("RESULTAT.TXT"); }));
    // Taken back once the result is there, so that later tests in this process do not inherit it.
    qunsetenv("KVALMARK_OPEN_PAGE");
    QVERIFY(cli(twin_.path(), {"rate"}));
    QCOMPARE(contents("RESULTAT.TXT"), contents(twin_.path() + "/RESULTAT.TXT"));
    QCOMPARE(contents("RATING.TXT"), contents(twin_.path() + "/RATING.TXT"));
    // The page the browser was to open, by its full path, and the players
    // written on the status line.
    const QByteArray opened = contents(hook);
    QVERIFY2(opened.endsWith('\n'), opened.constData());
    // Takes off just the line end checked above, then turns the bytes into a file name in the
    // system's encoding.
    const QString page = QFile::decodeName(opened.chopped(1));
    QVERIFY2(QFileInfo(page).isAbsolute() && QFileInfo::exists(page), qPrintable(page));
    // The temporary folder may be reached through a symbolic link, so its resolved path is
    // compared.
    QCOMPARE(QFileInfo(page).absolutePath(), QFileInfo(work_.path()).canonicalFilePath());
    QVERIFY2(form->StatusLine->text().contains(QStringLiteral("6 players")),
             qPrintable(form->StatusLine->text()));
    every_word_fits(form);
    screenshot(QStringLiteral("games-calculated"));
  }

  void thePlayersAreKeptInTheirDialogByKeysAlone() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    start();
    auto* players = &program_->PlayersForm;
    // Added, renamed, re-rated from the dialog by its keys; then removed,
    // asked first.
    bool done = false;
    // The whole session runs in this callback while the dialog is open. No check macro is used in
    // it: `done` carries the outcome out, and Escape at the end is sent whether the steps worked
    // or not.
    on_next_modal([this, players, &done](QWidget* modal) {
      if (modal != players || !wait_until_active(players)) {
        players->close();
        return;
      }
      // Looks in the first column for the exact name, so "Gus Ny" is not found in "Gustav Ny".
      const auto in_list = [players](const char* name) {
        return !players->MemberList->findItems(QString::fromLatin1(name), Qt::MatchExactly)
                    .isEmpty();
      };
      // Waits in the background through all the steps below until the removal asks its question.
      when_shown(is_question, [](QWidget* box) {
        (void)(wait_until_active(box) && keys({"Return"}));
      });  // yes, remove him
      // One chain: the first step that fails stops the others. ctrl+a selects what a box holds so
      // that the typing replaces it, and each change must show in the list before the next begins.
      done =
          keys({"alt+n", "ctrl+a"}) && type_text("Gus Ny") && keys({"alt+a", "ctrl+a"}) &&
          type_text("1400") && keys({"alt+d"}) && wait_until([&] { return in_list("Gus Ny"); }) &&
          keys({"alt+n", "ctrl+a"}) && type_text("Gustav Ny") && keys({"alt+e"}) &&
          wait_until([&] { return in_list("Gustav Ny"); }) && keys({"alt+a", "ctrl+a"}) &&
          type_text("1450") && keys({"alt+c"}) &&
          wait_until([players] { return players->MemberList->currentItem()->text(1) == "1450"; });
      every_word_fits(players);
      screenshot(QStringLiteral("games-players"));
      // The twin gets the same three changes here and just the removal in the next call, as its
      // folder keeps what was done before.
      done = done && compare_with_twin({{"player", "add", "Gus Ny", "1400"},
                                        {"player", "rename", "Gus Ny", "Gustav Ny"},
                                        {"player", "rating", "Gustav Ny", "1450"}});
      done = done && keys({"alt+m"}) && wait_until([&] { return !in_list("Gustav Ny"); }) &&
             compare_with_twin({{"player", "remove", "Gustav Ny"}});
      (void)keys({"Escape"});
    });
    QVERIFY(keys({"ctrl+p"}));
    // The dialog has to be gone before `done` is read.
    QVERIFY(wait_until([players] { return !players->isVisible(); }));
    QVERIFY(done);
  }

  void anImportListsItsFindings() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    // A hand-made file with two findings: refused, and both listed.
    QVERIFY(QFile::copy(QStringLiteral(KVALMARK_SOURCE_DIR "/examples/RATING.TXT"), "RATING.TXT"));
    // Without this file the folder has no club, so the check at the end can tell whether the
    // refused import made one.
    QVERIFY(QFile::remove("CLUB.TXT"));
    start();
    auto* findings = &program_->FindingsForm;
    // Not 0, which would be a real count: -1 means the findings have not been shown yet.
    int listed = -1;
    // Two watchers are set at once, each for its own window. The question comes first and its
    // Return leads to the findings, which the second one answers.
    when_shown(is_question, [](QWidget* box) {
      (void)(wait_until_active(box) && keys({"Return"}));
    });  // yes, import it
    when_shown([findings](QWidget* modal) { return modal == findings; },
               [findings, &listed](QWidget*) {
                 listed = findings->FindingList->topLevelItemCount();
                 every_word_fits(findings);
                 every_cell_fits(findings->FindingList);
                 screenshot(QStringLiteral("games-findings"));
                 (void)(wait_until_active(findings) && keys({"Return"}));
               });
    QVERIFY(keys({"alt+f", "i"}));
    QVERIFY(wait_until([findings, &listed] { return !findings->isVisible() && listed >= 0; }));
    QCOMPARE(listed, 2);
    QVERIFY(!QFile::exists("CLUB.TXT"));
  }

  void theExportWritesThePageTheCliWrites() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    for (const QString& folder : {work_.path(), twin_.path()}) {
      QVERIFY(cli(folder, {"game", "add", "--date", "2026-12-18", "anna", "1-0", "\u00e5sa"}));
      QVERIFY(cli(folder, {"rate"}));
    }
    start();
    // The file dialog by keys: the name typed where it has the focus, Enter.
    bool named = false;
    // Recognises a dialog drawn by Qt; the name is then typed into it like any other text.
    when_shown([](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; },
               [&named](QWidget* dialog) {
                 // A bare name, which must end up in the folder the program works in, where the
                 // next wait looks for it.
                 named = wait_until_active(dialog) && type_text("list.html") && keys({"Return"});
               });
    QVERIFY(keys({"alt+f", "e"}));
    QVERIFY(wait_until([] { return QFile::exists("list.html"); }));
    QVERIFY(named);
    QVERIFY(cli(twin_.path(), {"export", "--html", "list.html"}));
    QCOMPARE(contents("list.html"), contents(twin_.path() + "/list.html"));
    QVERIFY(program_->GamesForm.StatusLine->text().contains(QStringLiteral("list.html")));
  }

  void theNextPeriodKeepsTheFilesAsTheCliDoes() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    for (const QString& folder : {work_.path(), twin_.path()}) {
      QVERIFY(cli(folder, {"game", "add", "--date", "2026-12-18", "anna", "1-0", "bo"}));
      QVERIFY(cli(folder, {"rate"}));
    }
    start();
    auto* form = &program_->GamesForm;
    when_shown(is_question, [](QWidget* box) {
      (void)(wait_until_active(box) && keys({"Return"}));
    });  // yes, start it
    QVERIFY(keys({"alt+f", "n"}));
    // The emptied list is the sign that the new period has begun; the files are compared after
    // that.
    QVERIFY(wait_until([form] { return form->GameList->topLevelItemCount() == 0; }));
    QVERIFY(cli(twin_.path(), {"new-period"}));
    // The old period's files are looked for in a folder named after today's date.
    const QString kept = QString::fromStdString(kvalmark::entry::today());
    for (const QString file : {"CLUB.TXT", "GAMES.TXT", "RATING.TXT"}) {
      // Both halves are compared: the files the new period starts with, then the copies kept from
      // the old one.
      QCOMPARE(contents(file), contents(twin_.path() + "/" + file));
      QCOMPARE(contents(kept + "/" + file), contents(twin_.path() + "/" + kept + "/" + file));
    }
    QVERIFY(QFile::exists(kept + "/RESULTAT.TXT"));
    every_word_fits(form);
    screenshot(QStringLiteral("games-next-period"));
  }

  void everyControlHasANameForAScreenReader() {
    start();
    for (QWidget* window : QList<QWidget*>{&program_->GamesForm} + dialogs()) {
      for (QWidget* control : kvalmark::ui::stored_controls(window)) {
        // Controls that Tab cannot reach are left out; the others must have a name to be read out
        // when the focus comes to them.
        if (!(control->focusPolicy() & Qt::TabFocus)) continue;
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(control);
        // The & that marks a shortcut letter is taken out first, so a name made of nothing else
        // counts as empty.
        QVERIFY2(told != nullptr && !told->text(QAccessible::Name).remove('&').isEmpty(),
                 qPrintable(control->objectName()));
      }
    }
  }

  void aPageNoBrowserOpensIsSaidSo() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    QVERIFY(cli(work_.path(), {"game", "add", "anna", "1-0", "bo"}));
    // No program on the path to open a page with: xdotool alone.
    const QTemporaryDir tools;
    // The test sends its own keys through xdotool, so that one tool must still be found once the
    // path is replaced.
    QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                        tools.filePath(QStringLiteral("xdotool"))));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools.path()));
    start();
    QString said;
    when_shown(is_question, [&said](QWidget* box) {
      said = static_cast<QMessageBox*>(box)->text();
      (void)(wait_until_active(box) && keys({"Return"}));
    });
    // The outcomes are kept and checked after the path is restored: a failing QVERIFY here would
    // return at once and leave the later tests with the short path.
    const bool pressed = keys({"F9"});
    const bool told = wait_until([&said] { return !said.isEmpty(); });
    qputenv("PATH", path);
    QVERIFY(pressed && told);
    QVERIFY2(
        said.startsWith(QStringLiteral("The list page /")) && said.endsWith("could not be opened."),
        qPrintable(said));
    // The failure concerns the page alone; the calculation's result is written all the same.
    QVERIFY(QFile::exists("RESULTAT.TXT"));
  }

  void anotherProgramsChangeIsTakenInOnActivation() {
    if (!keys_from_outside()) QSKIP("keys from outside the program need X");
    QVERIFY(cli(work_.path(), {"game", "add", "anna", "1-0", "bo"}));
    start();
    auto* form = &program_->GamesForm;
    QCOMPARE(form->GameList->topLevelItemCount(), 1);
    // While Help is in front, another program adds a game; back in the
    // games window, it is in the list, and an entry goes after it.
    on_next_modal([this](QWidget* help) {
      // Written by another process while this program has its dialog open, so the window can learn
      // of it only from the file.
      const bool added = cli(work_.path(), {"game", "add", "carl", "x-x", "dan"});
      if (!added || !wait_until_active(help) || !keys({"Return"}) ||
          !wait_until([help] { return !help->isVisible(); })) {
        help->close();
      }
    });
    QVERIFY(keys({"F1"}));
    QVERIFY(wait_until([form] { return form->GameList->topLevelItemCount() == 2; }));
    QVERIFY(wait_until_active(form));
    QVERIFY(enter_by_keys("eva", "0", "bo"));
    // The other program's game must keep its place as second, with the new entry third; had the
    // window written back its old list, that game would be gone.
    QCOMPARE(form->GameList->topLevelItem(1)->text(2), QStringLiteral("Carl Ek"));
    QCOMPARE(form->GameList->topLevelItem(2)->text(2), QStringLiteral("Eva Sund"));
  }

 private:
  void start() {
    // The patience is long because a callback may keep a dialog open while it runs the cli, which
    // alone may take up to 20 seconds.
    watchdog_ = std::make_unique<unexpected_modals>(30000);
    program_ = std::make_unique<games_program>(kvalmark::system_fileops());
    program_->GamesForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&program_->GamesForm));
    // Weston's headless output has no seat: no window there becomes active.
    if (keys_from_outside()) QVERIFY(wait_until_active(&program_->GamesForm));
    // Stays 1.0 until this line, so nothing may be scaled with factor_ before start() has run.
    factor_ = kvalmark::ui::layout_scale(&program_->GamesForm);
  }

  // Pointers to members of program_, good until cleanup() destroys it.
  QList<QWidget*> dialogs() {
    return {&program_->PlayersForm, &program_->NewcomerForm, &program_->FindingsForm,
            &program_->GamesHelpForm, &program_->GamesAboutForm};
  }

  // The keys come from the X server, as a person's do; weston takes none
  // from outside.
  static bool keys_from_outside() {
    // "xcb" is the name of Qt's X11 platform plugin.
    return QGuiApplication::platformName() == QLatin1String("xcb");
  }

  static bool xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // The program under test runs in this same thread. QProcess::waitForFinished() would hold up
    // its events, and the keys being sent would not be handled meanwhile.
    return wait_until([&tool] { return tool.state() == QProcess::NotRunning; }, 10000) &&
           tool.exitCode() == 0;
  }
  // Keys pressed one after the other, each handled before the next.
  static bool keys(const QStringList& names) {
    for (const QString& name : names) {
      // --clearmodifiers keeps a modifier that is held down from changing the key.
      if (!xdotool({"key", "--clearmodifiers", name})) return false;
      QCoreApplication::processEvents();
    }
    return true;
  }
  static bool type_text(const QString& text) {
    // Remembered before typing, since this is the box whose text is checked at the end.
    QWidget* focus = QApplication::focusWidget();
    // A letter the keyboard map lacks, xdotool types by changing the map
    // for a moment, which X tells Qt too late for the key: such a text goes
    // in as the letters' own keys to the box in use.
    const bool on_the_map =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
    if (on_the_map) {
      if (!xdotool({"type", "--delay", "30", text})) return false;
    } else {
      for (const QChar letter : text) {
        // Asks for the focus again at each letter, as handling one may move it.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                            QString(letter), Qt::NoModifier);
      }
    }
    auto* edit = qobject_cast<QLineEdit*>(focus);
    // The keys may arrive after xdotool has ended, so the text is waited for. Comparing the end
    // allows for text already in the box; if the focus was on something other than a line edit,
    // there is nothing to read back.
    if (edit == nullptr || wait_until([edit, text] { return edit->text().endsWith(text); }))
      return true;
    qWarning("typed %s, the box holds %s", qPrintable(text), qPrintable(edit->text()));
    return false;
  }

  // A game entered in the row by keys alone: white's beginning, Tab, the
  // result's key, Tab, black's beginning, Enter; the list grows by one.
  bool enter_by_keys(const QString& white, const QString& result, const QString& black) {
    auto* form = &program_->GamesForm;
    // Counted before the first key, so the last step can tell that exactly one game was added.
    const int before = form->GameList->topLevelItemCount();
    const auto focused = [](QWidget* box) {
      // In an editable combo box the focus may be on the line edit inside it, so a child with the
      // focus counts too.
      return [box] { return box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()); };
    };
    // Passes `done` through and, on failure, logs how far the entry came and what the three boxes
    // hold.
    const auto step = [form](bool done, const char* what) {
      if (!done) {
        qWarning(
            "the entry stopped at %s: %s %s %s", what, qPrintable(form->WhiteBox->currentText()),
            qPrintable(form->ResultBox->currentText()), qPrintable(form->BlackBox->currentText()));
      }
      return done;
    };
    // Each wait for the focus comes before the typing that depends on it, or the keys would land
    // in the box before. For "ann", "1", "bo" the result counts as chosen once its index leaves
    // -1, and Return is sent after black's name has been read back. The first step that fails ends
    // the entry.
    return step(wait_until(focused(form->WhiteBox)), "white's box") &&
           step(type_text(white), "white's name") && keys({"Tab"}) &&
           step(wait_until(focused(form->ResultBox)), "the result's box") && keys({result}) &&
           step(wait_until([form] { return form->ResultBox->currentIndex() >= 0; }),
                "the result") &&
           keys({"Tab"}) && step(wait_until(focused(form->BlackBox)), "black's box") &&
           step(type_text(black), "black's name") && keys({"Return"}) &&
           step(wait_until(
                    [form, before] { return form->GameList->topLevelItemCount() == before + 1; }),
                "the list");
  }

  // The same commands in the twin folder: the club's files then the same.
  bool compare_with_twin(const QList<QStringList>& commands) {
    for (const QStringList& command : commands) {
      if (!cli(twin_.path(), command)) return false;
    }
    for (const QString file : {"CLUB.TXT", "GAMES.TXT"}) {
      if (contents(file) != contents(twin_.path() + "/" + file)) {
        // Prints both versions, since a caller inside a modal callback gets no more than false.
        qWarning("%s differs:\n%s\n%s", qPrintable(file), contents(file).constData(),
                 contents(twin_.path() + "/" + file).constData());
        return false;
      }
    }
    return true;
  }

  // kvalmark-cli in `folder`, as stated by the build (cli=...).
  static bool cli(const QString& folder, const QStringList& arguments) {
    QProcess run;
    run.setWorkingDirectory(folder);
    run.start(stated_identity("cli"), arguments);
    // Returns once the process has ended, so the files it wrote can be read straight away. After
    // 20 seconds it counts as failed.
    const bool ended = wait_until([&run] { return run.state() == QProcess::NotRunning; }, 20000);
    if (!ended || run.exitCode() != 0) {
      qWarning("kvalmark-cli %s: %s", qPrintable(arguments.join(' ')),
               run.readAllStandardError().constData());
      return false;
    }
    return true;
  }

  // Declared before program_ and so destroyed after it: the folders outlast the program that works
  // in them.
  QTemporaryDir work_, twin_;
  std::unique_ptr<unexpected_modals> watchdog_;
  std::unique_ptr<games_program> program_;
  double factor_ = 1.0;
};

KVALMARK_PROGRAM_TEST_MAIN(GamesWindowTest, kvalmark::ui::games_start())
#include "games_window_test.moc"
