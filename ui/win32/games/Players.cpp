/*
 * Keeps the member list on screen in step with the games book and turns the dialog's buttons into
 * edits of that book. An edit takes its input from the boxes, its member from the selected row, or
 * both, and its outcome goes through show_outcome, which rebuilds the list. Row numbers serve
 * directly as the book's member indexes, so the list must keep the order of member_rows.
 */
#include "Players.hpp"

#include <commctrl.h>

#include "Players_layout.hpp"
#include "flow.hpp"
#include "games_texts.hpp"

namespace kvalmark::ui {

TPlayersForm::TPlayersForm(HWND main_window, entry::games_book& book)
    : modal_dialog(stored::Players_window, main_window),
      MemberList(control(stored::Players_control::MemberList)),
      NameEdit(control(stored::Players_control::NameEdit)),
      RatingEdit(control(stored::Players_control::RatingEdit)),
      book_(book) {}

void TPlayersForm::show() {
  book_.refresh();
  show_members();
  exec();
}

void TPlayersForm::show_members() {
  std::vector<std::vector<std::wstring>> rows;
  for (const entry::member_row& member : book_.member_rows()) {
    rows.push_back(
        {from_utf8(member.name), std::to_wstring(member.rating), std::to_wstring(member.games)});
  }
  show_rows(MemberList, rows);
}

void TPlayersForm::fill_member_row(std::size_t index) {
  const std::vector<entry::member_row> members = book_.member_rows();
  // A list view reports a change to all its items with iItem -1, which turns into a huge index
  // here and is dropped.
  if (index >= members.size()) return;
  SetWindowTextW(NameEdit, from_utf8(members[index].name).c_str());
  SetWindowTextW(RatingEdit, std::to_wstring(members[index].rating).c_str());
}

std::optional<std::size_t> TPlayersForm::member_chosen() {
  const std::optional<std::size_t> row = selected_row(MemberList);
  if (!row) tell_in(handle(), games_texts::no_member_selected);
  return row;
}

bool TPlayersForm::show_outcome(const entry::edit_outcome& outcome) {
  // The rows are rebuilt after a refusal too; the callers select a row again only when the edit
  // was done.
  show_members();
  if (!outcome.done && !outcome.message.empty()) tell_in(handle(), outcome.message);
  return outcome.done;
}

void TPlayersForm::AddButtonClick() {
  const std::optional<std::int32_t> rating = rating_in(handle(), RatingEdit);
  if (!rating) return;
  if (!show_outcome(book_.add_member(to_utf8(text_of(NameEdit)), *rating))) return;
  // The last row is taken for the new member: with 12 members after the adding, row 11. The focus
  // and the selected text then let the next name be typed straight over this one.
  select_row(MemberList, book_.member_rows().size() - 1);
  SetFocus(NameEdit);
  SendMessageW(NameEdit, EM_SETSEL, 0, -1);
}

void TPlayersForm::RenameButtonClick() {
  if (const std::optional<std::size_t> row = member_chosen()) {
    if (show_outcome(book_.rename_member(*row, to_utf8(text_of(NameEdit)))))
      select_row(MemberList, *row);
  }
}

void TPlayersForm::RatingButtonClick() {
  const std::optional<std::size_t> row = member_chosen();
  if (!row) return;
  // Read only once a member is chosen, so the user gets one message at a time.
  const std::optional<std::int32_t> rating = rating_in(handle(), RatingEdit);
  if (rating && show_outcome(book_.set_rating(*row, *rating))) select_row(MemberList, *row);
}

void TPlayersForm::RemoveButtonClick() {
  const std::optional<std::size_t> row = member_chosen();
  if (!row) return;
  // The name is copied out for the question; the removal itself goes by row number.
  const std::string name = book_.member_rows()[*row].name;
  if (confirmed(handle(), games_texts::with_name(games_texts::remove_question, name))) {
    show_outcome(book_.remove_member(*row));
  }
}

void TPlayersForm::CloseButtonClick() { close(closed_by_ok); }

LRESULT TPlayersForm::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    // Picking a member shows his name and rating in the boxes below.
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
    // One click can raise several of these notices, for the row losing the selection and for the
    // one gaining it. Only the step from unselected to selected fills the boxes, so other state
    // changes do not overwrite what is being typed.
    if (change->hdr.hwndFrom == MemberList && change->hdr.code == LVN_ITEMCHANGED &&
        (change->uNewState & LVIS_SELECTED) != 0 && (change->uOldState & LVIS_SELECTED) == 0) {
      fill_member_row(std::size_t(change->iItem));
    }
    return 0;
  }
  return modal_dialog::on_message(message, wparam, lparam);
}

void TPlayersForm::on_command(int id) {
  // The handlers run inside run_handler, with this dialog as the window it is given.
  run_handler(handle(), [this, id] {
    switch (id) {
      case IDOK: AddButtonClick(); break;
      case ID_Players_RenameButton: RenameButtonClick(); break;
      case ID_Players_RatingButton: RatingButtonClick(); break;
      case ID_Players_RemoveButton: RemoveButtonClick(); break;
      case ID_Players_CloseButton:
      case IDCANCEL: CloseButtonClick(); break;
    }
  });
}

}  // namespace kvalmark::ui
