#pragma once

#include <QMainWindow>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>

#include "games_book.hpp"
#include "ui_Games.h"

class QComboBox;
class QCompleter;
class QStringListModel;

namespace kvalmark::ui {

class TPlayersForm;
class TNewcomerForm;
class TFindingsForm;
class modal_dialog;

// The dialogs the main window opens, created after it.
struct games_dialogs {
  TPlayersForm* players = nullptr;
  TNewcomerForm* newcomer = nullptr;
  TFindingsForm* findings = nullptr;
  modal_dialog* help = nullptr;
  modal_dialog* about = nullptr;
};

// The games program's main window: the period's games as a list that grows
// with the window, the row a game is entered or corrected in, and a status
// line. What it shows and does is the book's; it passes on what was typed.
// Its controls are the stored layout's, as uic makes them.
class TGamesForm : public QMainWindow, public Ui::TGamesForm {
  Q_OBJECT

 public:
  explicit TGamesForm(entry::games_book& book);

  void open_dialogs_with(const games_dialogs& dialogs);

  void AddButtonClick(QObject* Sender);
  void ChangeButtonClick(QObject* Sender);
  void DeleteButtonClick(QObject* Sender);
  void WriteItemClick(QObject* Sender);
  void CalculateItemClick(QObject* Sender);
  void ExportItemClick(QObject* Sender);
  void ImportItemClick(QObject* Sender);
  void NextPeriodItemClick(QObject* Sender);
  void ExitItemClick(QObject* Sender);
  void UndoItemClick(QObject* Sender);
  void RedoItemClick(QObject* Sender);
  void ChangeItemClick(QObject* Sender);
  void DeleteItemClick(QObject* Sender);
  void PlayersItemClick(QObject* Sender);
  void HelpItemClick(QObject* Sender);
  void AboutItemClick(QObject* Sender);

  // The game the entry row holds for Change, from 0, if one.
  std::optional<std::size_t> corrected_game() const { return corrected_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fit_to_client(double factor);
  void fill_result_choices();
  void offer_completions_in(QComboBox* box);
  void bind_events();
  void bind_menu();

  void take_in_changes();
  void show_games();
  void show_status();
  void update_menu();
  void offer_completions(QComboBox* box, const QString& typed);
  void complete_name(QComboBox* box);
  entry::game_entry read_entry_row();
  void fill_entry_row(std::size_t game);
  void clear_entry_row();
  void press_default_button();
  void enter_game(std::optional<std::size_t> game);
  // Whether the game was entered: a name that is no member's is asked about
  // first, and the entry tried again with the answer.
  bool ask_about_newcomer(const entry::unknown_name& unknown, entry::game_entry& entry);
  void show_outcome(const entry::edit_outcome& outcome);
  std::optional<std::size_t> selected_game_or_say();
  bool confirmed(const char* question);
  void say(const std::string& message);

  entry::games_book& book_;
  games_dialogs dialogs_;
  std::optional<std::size_t> corrected_;
  std::optional<entry::game_entry> corrected_entry_;
  std::string last_message_;       // what the last action said, after the status
  QString undo_text_, redo_text_;  // the items' stored texts
};

}  // namespace kvalmark::ui
