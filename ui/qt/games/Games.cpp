/*
 * Runs the window in which games are entered, corrected and deleted, with the book holding all the
 * data. An action reads the entry row or the selected list row, calls the book and hands its
 * outcome to show_outcome, which redraws the list, status line and menu from the book. Whether
 * corrected_ holds a game decides if the entry row changes that game or adds a new one. List rows
 * and games share one index, so the list must be refilled after each change to the book. Most
 * handlers go through run_handler.
 */
#include "Games.hpp"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringListModel>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Findings.hpp"
#include "Newcomer.hpp"
#include "Players.hpp"
#include "games_texts.hpp"
#include "modaldialog.hpp"
#include "windowlib.hpp"

namespace kvalmark::ui {
namespace {

QString text_of(const std::string& utf8) { return QString::fromStdString(utf8); }

// The result box's place of the key `result`, -1 for none.
int result_place(char result) {
  const auto& choices = games_texts::result_choices;
  const auto* found = std::find_if(std::begin(choices), std::end(choices),
                                   [result](const auto& choice) { return choice.key == result; });
  return found == std::end(choices) ? -1 : static_cast<int>(found - std::begin(choices));
}

}  // namespace

// The order matters: setupUi creates the controls the other steps use, and bind_events saves the
// stored undo and redo captions before take_in_changes first reaches update_menu, which falls back
// on them.
TGamesForm::TGamesForm(entry::games_book& book) : book_(book) {
  setupUi(this);
  const double factor = layout_scale(this);
  follow_anchors(this, factor);
  scale_layout(this, factor);
  fit_to_client(factor);
  fill_result_choices();
  bind_events();
  take_in_changes();
  clear_entry_row();
}

void TGamesForm::fit_to_client(double factor) {
  // The stored client area at this resolution below the menu bar, and no
  // smaller: the anchored controls need the room they were laid out in.
  const QSize stored = property("clientSize").toSize();
  // Rounded to whole pixels: a stored width of 601 at factor 1.25 gives 751.25 and so 751.
  const QSize client(static_cast<int>(std::lround(stored.width() * factor)),
                     static_cast<int>(std::lround(stored.height() * factor)));
  const QSize window = client + QSize(0, MainMenu->sizeHint().height());
  setMinimumSize(window);
  resize(window);
}

// Adds the choices in the order of result_choices, because result_place and read_entry_row use a
// box index as an index into that array.
void TGamesForm::fill_result_choices() {
  for (const auto& choice : games_texts::result_choices) {
    ResultBox->addItem(QString::fromUtf8(choice.text));
  }
}

void TGamesForm::offer_completions_in(QComboBox* box) {
  // The book's completions as they are, a word's beginning anywhere in a
  // name: the completer shows them unfiltered.
  auto* completer = new QCompleter(new QStringListModel(box), box);
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  box->setCompleter(completer);
  // Qt runs the filter installed last first, so eventFilter sees Enter in the popup before the
  // completer does.
  completer->popup()->installEventFilter(this);
  // textEdited fires for typing only, so the setEditText calls elsewhere in this class do not open
  // the popup.
  connect(box->lineEdit(), &QLineEdit::textEdited, this,
          [this, box](const QString& typed) { offer_completions(box, typed); });
  connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { complete_name(box); });
}

void TGamesForm::bind_events() {
  offer_completions_in(WhiteBox);
  offer_completions_in(BlackBox);
  ResultBox->installEventFilter(this);
  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(AddButton); });
  connect(ChangeButton, &QPushButton::clicked, this, [this] { ChangeButtonClick(ChangeButton); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(DeleteButton); });
  connect(GameList, &QTreeWidget::activated, this, [this] { ChangeItemClick(GameList); });
  bind_menu();
  undo_text_ = UndoItem->text();
  redo_text_ = RedoItem->text();
}

// Each entry pairs an action with its handler. The lambda copies both, since the array is gone
// once this method returns, and passes the action on as Sender.
void TGamesForm::bind_menu() {
  const std::pair<QAction*, void (TGamesForm::*)(QObject*)> items[] = {
      {WriteItem, &TGamesForm::WriteItemClick},
      {CalculateItem, &TGamesForm::CalculateItemClick},
      {ExportItem, &TGamesForm::ExportItemClick},
      {ImportItem, &TGamesForm::ImportItemClick},
      {NextPeriodItem, &TGamesForm::NextPeriodItemClick},
      {ExitItem, &TGamesForm::ExitItemClick},
      {UndoItem, &TGamesForm::UndoItemClick},
      {RedoItem, &TGamesForm::RedoItemClick},
      {ChangeItem, &TGamesForm::ChangeItemClick},
      {DeleteItem, &TGamesForm::DeleteItemClick},
      {PlayersItem, &TGamesForm::PlayersItemClick},
      {HelpItem, &TGamesForm::HelpItemClick},
      {AboutItem, &TGamesForm::AboutItemClick}};
  for (const auto& [item, handler] : items) {
    connect(item, &QAction::triggered, this, [this, item, handler] { (this->*handler)(item); });
  }
}

// Must be called before a menu item or an unknown name needs a dialog, as the handlers use these
// pointers directly.
void TGamesForm::open_dialogs_with(const games_dialogs& dialogs) { dialogs_ = dialogs; }

bool TGamesForm::event(QEvent* event) {
  // Another program may have changed the files while this window was not
  // the one in use.
  if (event->type() == QEvent::WindowActivate) run_handler(this, [this] { take_in_changes(); });
  // The base class still gets every event, the activation included.
  return QMainWindow::event(event);
}

namespace {

// Return is the main key, Enter the one on the number pad; both count.
bool is_enter(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// Uses the same test as update_menu, so the button pressed here is the one shown as default.
void TGamesForm::press_default_button() { (corrected_ ? ChangeButton : AddButton)->click(); }

void TGamesForm::keyPressEvent(QKeyEvent* event) {
  // Enter in the entry row presses its default button, as in a dialog; in
  // the list it has corrected the game already.
  if (is_enter(event) && focusWidget() != GameList) {
    press_default_button();
    return;
  }
  // Escape gives up a correction and empties the row; with none under way the key goes on to the
  // base class.
  if (event->key() == Qt::Key_Escape && corrected_) {
    clear_entry_row();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool TGamesForm::eventFilter(QObject* watched, QEvent* event) {
  // The result's keys pick its choice at once, however quickly they follow
  // the last game's (a drop-down list would read them as one word).
  if (watched == ResultBox && event->type() == QEvent::KeyPress) {
    const QString typed = static_cast<QKeyEvent*>(event)->text().toLower();
    const int place = typed.size() == 1 ? result_place(typed.front().toLatin1()) : -1;
    if (place >= 0) ResultBox->setCurrentIndex(place);
    // True swallows the key, so the box's own search by letter never sees it; keys that pick
    // nothing still reach the box.
    return place >= 0;
  }
  // Enter while a name's completions are offered takes the one picked, if
  // any, and enters the game at once, as Enter does without them.
  auto* popup = qobject_cast<QAbstractItemView*>(watched);
  if (popup == nullptr || !is_enter(event)) return QMainWindow::eventFilter(watched, event);
  auto* box = WhiteBox->completer()->popup() == popup ? WhiteBox : BlackBox;
  if (popup->currentIndex().isValid()) box->setEditText(popup->currentIndex().data().toString());
  popup->hide();
  press_default_button();
  return true;
}

// The refresh comes first, since both the rows and the status line are read from the book.
void TGamesForm::take_in_changes() {
  book_.refresh();
  show_games();
  show_status();
}

void TGamesForm::show_games() {
  QList<QStringList> rows;
  for (const entry::game_row& row : book_.game_rows()) {
    rows.append({QString::number(row.number), text_of(row.date), text_of(row.white),
                 text_of(row.result), text_of(row.black)});
  }
  show_rows(GameList, rows);
  // The boxes' own lists: every member, for the drop-down.
  for (QComboBox* box : {WhiteBox, BlackBox}) {
    // Clearing the list also empties the edit field, and filling it can put the first name there,
    // so the text typed so far is kept and put back last.
    const QString typed = box->currentText();
    box->clear();
    for (const entry::member_row& member : book_.member_rows()) box->addItem(text_of(member.name));
    box->setEditText(typed);
  }
}

// A problem takes the place of the status line, and a notice takes the place of last_message_.
// With no problem, no notice and a last message, the line reads as status, dot, message.
void TGamesForm::show_status() {
  QString text = text_of(book_.problem().empty() ? book_.status_line() : book_.problem());
  // What the reading did of its own accord, else what the last action said.
  const std::string& told = book_.notice().empty() ? last_message_ : book_.notice();
  if (!told.empty()) text += QStringLiteral(" \u00b7 ") + text_of(told);
  StatusLine->setText(text);
  update_menu();
}

void TGamesForm::update_menu() {
  UndoItem->setEnabled(book_.can_undo());
  RedoItem->setEnabled(book_.can_redo());
  const auto item_text = [](const std::string& told, const QString& stored) {
    // The ampersand makes the first letter the menu's access key; an empty text from the book
    // brings back the stored caption.
    return told.empty() ? stored : QLatin1Char('&') + text_of(told);
  };
  UndoItem->setText(item_text(book_.undo_text(), undo_text_));
  RedoItem->setText(item_text(book_.redo_text(), redo_text_));
  ChangeButton->setEnabled(corrected_.has_value());
  // While a game is corrected, Enter keeps the correction.
  AddButton->setDefault(!corrected_);
  ChangeButton->setDefault(corrected_.has_value());
}

void TGamesForm::offer_completions(QComboBox* box, const QString& typed) {
  QStringList names;
  if (!typed.trimmed().isEmpty()) {
    for (const std::string& name : book_.completions(typed.toStdString())) names << text_of(name);
  }
  // The cast holds because offer_completions_in gave the completer this kind of model. An empty
  // field stores an empty list, so old names do not linger.
  auto* model = static_cast<QStringListModel*>(box->completer()->model());
  model->setStringList(names);
  if (!names.isEmpty()) box->completer()->complete();
}

void TGamesForm::complete_name(QComboBox* box) {
  // A beginning that only one member's name has is his name.
  const QString typed = box->currentText().trimmed();
  if (typed.isEmpty()) return;
  const auto names = book_.completions(typed.toStdString());
  // With no match, or with several, the text stays as typed and the book judges it when the game
  // is entered.
  if (names.size() == 1) box->setEditText(text_of(names.front()));
}

// Completes both names itself, because Enter taken from the popup never reaches the line edit and
// so need not have fired editingFinished. No chosen result becomes a zero key, and the outside
// ratings stay empty for enter_game to fill.
entry::game_entry TGamesForm::read_entry_row() {
  complete_name(WhiteBox);
  complete_name(BlackBox);
  const int result = ResultBox->currentIndex();
  return {.date = DateEdit->text().trimmed().toStdString(),
          .white = WhiteBox->currentText().trimmed().toStdString(),
          .result = result < 0 ? '\0' : games_texts::result_choices[result].key,
          .black = BlackBox->currentText().trimmed().toStdString(),
          .outside_white_rating = std::nullopt,
          .outside_black_rating = std::nullopt};
}

void TGamesForm::fill_entry_row(std::size_t game) {
  const entry::game_entry entry = book_.entry_of(game);
  DateEdit->setText(text_of(entry.date));
  WhiteBox->setEditText(text_of(entry.white));
  ResultBox->setCurrentIndex(result_place(entry.result));
  BlackBox->setEditText(text_of(entry.black));
  corrected_ = game;
  // Kept as it was loaded, so enter_game can tell whether a name has been changed since.
  corrected_entry_ = entry;
  update_menu();
  WhiteBox->setFocus();
  WhiteBox->lineEdit()->selectAll();
}

void TGamesForm::clear_entry_row() {
  corrected_.reset();
  // A date already in the field stays, so several games of one day can be entered in a row.
  if (DateEdit->text().trimmed().isEmpty()) DateEdit->setText(text_of(entry::today()));
  WhiteBox->setEditText(QString());
  ResultBox->setCurrentIndex(-1);
  BlackBox->setEditText(QString());
  update_menu();
  WhiteBox->setFocus();
}

// Takes the index by value, so clearing corrected_ at the end does not alter it; empty means a new
// game. If a question is declined or the book refuses, the row keeps what was typed.
void TGamesForm::enter_game(std::optional<std::size_t> game) {
  entry::game_entry entry = read_entry_row();
  if (game && corrected_entry_) {
    // A player outside the club keeps his rating while his name stays.
    if (entry.white == corrected_entry_->white)
      entry.outside_white_rating = corrected_entry_->outside_white_rating;
    if (entry.black == corrected_entry_->black)
      entry.outside_black_rating = corrected_entry_->outside_black_rating;
  }
  // Each side may be asked about once; then the book's answer stands.
  for (int asked = 0;; ++asked) {
    const entry::edit_outcome outcome =
        game ? book_.change_game(*game, entry) : book_.add_game(entry);
    // With two unknown players, the first and second tries each ask about one, and the outcome of
    // the third is shown whatever it is.
    if (outcome.unknown && asked < 2) {
      if (!ask_about_newcomer(*outcome.unknown, entry)) return;
      continue;
    }
    show_outcome(outcome);
    if (!outcome.done) return;
    clear_entry_row();
    // show_outcome has refilled the list by now, so the count already includes the added game.
    if (!game) select_row(GameList, static_cast<std::size_t>(GameList->topLevelItemCount() - 1));
    return;
  }
}

// True means the book should be tried again: either the entry now carries a rating for the outside
// player, or the name has become a member. False ends the entry, after a message or because the
// question was declined.
bool TGamesForm::ask_about_newcomer(const entry::unknown_name& unknown, entry::game_entry& entry) {
  // A beginning that several members' names have is no new name.
  if (book_.completions(unknown.name).size() > 1) {
    say(games_texts::with_name(games_texts::several_members, unknown.name));
    return false;
  }
  const auto answer = dialogs_.newcomer->ask(unknown.name);
  if (!answer) return false;
  if (!answer->to_club) {
    (unknown.white ? entry.outside_white_rating : entry.outside_black_rating) = answer->rating;
    return true;
  }
  const entry::edit_outcome added = book_.add_member(unknown.name, answer->rating);
  if (!added.done) show_outcome(added);
  return added.done;
}

// Only a success is remembered for the status line. A failure gets a message box, opened last
// because it blocks and the window should be up to date behind it.
void TGamesForm::show_outcome(const entry::edit_outcome& outcome) {
  if (outcome.done) last_message_ = outcome.message;
  show_games();
  show_status();
  if (!outcome.done) say(outcome.message);
}

std::optional<std::size_t> TGamesForm::selected_game_or_say() {
  const auto game = selected_row(GameList);
  if (!game) say(games_texts::no_game_selected);
  return game;
}

// Anything but Yes, such as closing the box, counts as a refusal.
bool TGamesForm::confirmed(const char* question) {
  return QMessageBox::question(this, QCoreApplication::applicationName(),
                               QString::fromUtf8(question)) == QMessageBox::Yes;
}

void TGamesForm::say(const std::string& message) {
  QMessageBox::warning(this, QCoreApplication::applicationName(), text_of(message));
}

void TGamesForm::AddButtonClick(QObject*) {
  run_handler(this, [this] { enter_game(std::nullopt); });
}

void TGamesForm::ChangeButtonClick(QObject*) {
  run_handler(this, [this] {
    // Without this test an empty corrected_ would make enter_game add a new game.
    if (corrected_) enter_game(corrected_);
  });
}

void TGamesForm::DeleteButtonClick(QObject*) {
  run_handler(this, [this] {
    const auto game = selected_game_or_say();
    if (!game) return;
    // Ends the correction of the game about to go, so that corrected_ does not keep naming it. An
    // empty corrected_ never equals the selected index.
    if (corrected_ == game) clear_entry_row();
    show_outcome(book_.delete_game(*game));
  });
}

void TGamesForm::DeleteItemClick(QObject* Sender) { DeleteButtonClick(Sender); }

void TGamesForm::ChangeItemClick(QObject*) {
  run_handler(this, [this] {
    if (const auto game = selected_game_or_say()) fill_entry_row(*game);
  });
}

void TGamesForm::WriteItemClick(QObject*) {
  run_handler(this, [this] { show_outcome(book_.write_rating_file()); });
}

void TGamesForm::CalculateItemClick(QObject*) {
  run_handler(this, [this] {
    const entry::calculate_outcome outcome = book_.calculate();
    // Recast as an edit outcome without an unknown name, so that it is reported like the other
    // actions.
    show_outcome(
        {.done = outcome.done, .message = outcome.message, .unknown = {}, .taken_in = false});
  });
}

void TGamesForm::ExportItemClick(QObject*) {
  run_handler(this, [this] {
    const QString text = QString::fromUtf8(games_texts::export_text_kind);
    const QString comma = QString::fromUtf8(games_texts::export_comma_kind);
    const QString semicolon = QString::fromUtf8(games_texts::export_semicolon_kind);
    QString kind = text;
    // Qt writes the chosen filter into kind, which sets the two flags: text gives false and false,
    // comma true and false, semicolon true and true.
    const QString path = QFileDialog::getSaveFileName(
        this, QString::fromUtf8(games_texts::export_caption), QString(),
        QStringList{text, comma, semicolon}.join(QStringLiteral(";;")), &kind);
    if (path.isEmpty()) return;
    show_outcome(
        book_.export_list(QFile::encodeName(path).toStdString(), kind != text, kind == semicolon));
  });
}

void TGamesForm::ImportItemClick(QObject*) {
  run_handler(this, [this] {
    if (!confirmed(games_texts::import_question)) return;
    std::vector<std::string> findings;
    const entry::edit_outcome outcome = book_.import_rating_file(findings);
    // Does by hand what show_outcome does, because the findings dialog shows the message on
    // success and failure alike and a warning box would repeat it.
    if (outcome.done) last_message_ = outcome.message;
    show_games();
    show_status();
    dialogs_.findings->show_findings(outcome.message, findings);
  });
}

void TGamesForm::NextPeriodItemClick(QObject*) {
  run_handler(this, [this] {
    if (confirmed(games_texts::next_period_question))
      show_outcome(book_.next_period(entry::today()));
  });
}

void TGamesForm::ExitItemClick(QObject*) { close(); }

void TGamesForm::UndoItemClick(QObject*) {
  run_handler(this, [this] { show_outcome(book_.undo()); });
}

void TGamesForm::RedoItemClick(QObject*) {
  run_handler(this, [this] { show_outcome(book_.redo()); });
}

void TGamesForm::PlayersItemClick(QObject*) {
  run_handler(this, [this] {
    dialogs_.players->exec();
    // Redrawn however the dialog was closed, as the book may have changed while it was open.
    show_games();
    show_status();
  });
}

void TGamesForm::HelpItemClick(QObject*) { dialogs_.help->exec(); }

void TGamesForm::AboutItemClick(QObject*) { dialogs_.about->exec(); }

}  // namespace kvalmark::ui
