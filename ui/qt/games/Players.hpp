#pragma once

#include <optional>

#include "games_book.hpp"
#include "modaldialog.hpp"
#include "ui_Players.h"

namespace kvalmark::ui {

// The club's members: name, present rating and games this period; adding,
// renaming (his games follow), changing a rating, removing (refused while he
// has games). Every change is saved at once by the book. Its controls are
// the stored layout's.
class TPlayersForm : public modal_dialog, public Ui::TPlayersForm {
  Q_OBJECT

 public:
  TPlayersForm(entry::games_book& book, QWidget* main_window = nullptr);

  int exec() override;

  void AddButtonClick(QObject* Sender);
  void RenameButtonClick(QObject* Sender);
  void RatingButtonClick(QObject* Sender);
  void RemoveButtonClick(QObject* Sender);
  void CloseButtonClick(QObject* Sender);

 private:
  void bind_events();
  void show_members();
  void fill_member_row();
  // The selected member, the rating typed: or nothing, and a box says why.
  std::optional<std::size_t> selected_member_or_say();
  std::optional<std::int32_t> typed_rating_or_say();
  // Shows a refusal in a message box; true when the edit was done.
  bool show_outcome(const entry::edit_outcome& outcome);

  entry::games_book& book_;
};

}  // namespace kvalmark::ui
