#pragma once

#include "games_book.hpp"
#include "modaldialog.hpp"

namespace kvalmark::ui {

// The club's members with their ratings and games: adding, renaming (his
// games follow), a new rating, removing one without games.
class TPlayersForm : public modal_dialog {
 public:
  TPlayersForm(HWND main_window, entry::games_book& book);
  // Shows the members as the files hold them, until closed.
  void show();

  HWND MemberList;
  HWND NameEdit;
  HWND RatingEdit;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_command(int id) override;
  HWND first_focus() const override { return MemberList; }

 private:
  void show_members();
  void fill_member_row(std::size_t index);
  std::optional<std::size_t> member_chosen();
  void AddButtonClick();
  void RenameButtonClick();
  void RatingButtonClick();
  void RemoveButtonClick();
  void CloseButtonClick();
  bool show_outcome(const entry::edit_outcome& outcome);

  entry::games_book& book_;
};

}  // namespace kvalmark::ui
