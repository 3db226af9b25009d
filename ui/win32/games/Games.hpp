#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "games_book.hpp"
#include "windowlib.hpp"

namespace kvalmark::ui {

class TPlayersForm;
class TNewcomerForm;
class TFindingsForm;
class modal_dialog;

// The games program's main window: the period's games as a list, the row
// they are entered in by names, and the line that says how things stand.
class TGamesForm : public form {
 public:
  explicit TGamesForm(entry::games_book& book);

  // The dialogs its menus and the entry row open, created after it.
  struct dialogs {
    TPlayersForm& players;
    TNewcomerForm& newcomer;
    TFindingsForm& findings;
    modal_dialog& help;
    modal_dialog& about;
  };
  void open_dialogs_with(const dialogs& opened);
  // Shows the window with the games as the files hold them, the focus in
  // the date box.
  void show();
  HACCEL keys() const { return keys_; }

  HWND GameList;
  HWND DateEdit;
  HWND WhiteBox;
  HWND ResultBox;
  HWND BlackBox;
  HWND AddButton;
  HWND ChangeButton;
  HWND DeleteButton;
  HWND StatusLine;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_command(int id) override;

 private:
  void fill_result_choices();
  void show_games();
  void show_status(const std::string& message = {});
  void take_in_changes();
  void fill_entry_row(std::size_t index);
  void clear_entry_row();
  entry::game_entry read_entry_row() const;
  void offer_completions(HWND box);
  void complete_name(HWND box);
  std::wstring completed(const std::wstring& typed) const;
  void AddButtonClick();
  void ChangeItemClick();
  void ChangeButtonClick();
  void DeleteButtonClick();
  // Saves the entry by `save`; a name that is no member's is put to the
  // officer first, and the game saved again with his answer.
  entry::edit_outcome ask_about_newcomer(
      entry::game_entry game, entry::edit_outcome (TGamesForm::*save)(const entry::game_entry&));
  entry::edit_outcome add_entry(const entry::game_entry& game);
  entry::edit_outcome change_entry(const entry::game_entry& game);
  bool show_outcome(const entry::edit_outcome& outcome);
  void UndoItemClick();
  void RedoItemClick();
  void WriteItemClick();
  void CalculateItemClick();
  void NextPeriodItemClick();
  void ImportItemClick();
  void ExportItemClick();
  void PlayersItemClick();
  void DeleteItemClick();
  void HelpItemClick();
  void AboutItemClick();
  void ExitItemClick();
  void update_menu();
  void show_default_button();
  int default_button() const;
  void tell(std::string_view message);
  bool typing_in_a_box() const;

  entry::games_book& book_;
  HACCEL keys_;
  std::wstring undo_item_, redo_item_;  // the Edit menu's items as stored
  std::optional<dialogs> dialogs_;
  std::optional<std::size_t> correcting_;   // the game the entry row shows for Change
  std::optional<entry::game_entry> shown_;  // that game as the files held it
  bool completing_ = false;
};

}  // namespace kvalmark::ui
