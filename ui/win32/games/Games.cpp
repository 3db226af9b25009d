/*
 * Runs the window where games are entered, corrected and deleted, and from which ratings are
 * calculated, imported and exported. A command reaches on_command, which picks the handler for its
 * id; an edit handler passes its change to book_ and the outcome to show_outcome, which redraws
 * the list, status line and menu from the book. Two optional members steer the entry row:
 * correcting_ holds the row being changed, shown_ the game as it was filled in. open_dialogs_with
 * has to be called before the commands that need another window can open it.
 */
#include "Games.hpp"

#include <commctrl.h>
#include <commdlg.h>

#include <initializer_list>

#include "Findings.hpp"
#include "Games_layout.hpp"
#include "Newcomer.hpp"
#include "Players.hpp"
#include "flow.hpp"
#include "games_texts.hpp"
#include "modaldialog.hpp"

namespace kvalmark::ui {
namespace {

using games_texts::result_choices;

// Compares by the invariant locale, so that the answer doesn't change with the user's language
// settings.
bool same_case_aside(const std::wstring& a, const std::wstring& b) {
  return CompareStringEx(LOCALE_NAME_INVARIANT, NORM_IGNORECASE, a.c_str(), int(a.size()),
                         b.c_str(), int(b.size()), nullptr, nullptr, 0) == CSTR_EQUAL;
}

// Reads at most 255 characters, with the tab and the short cut after it; an id the menu lacks
// gives an empty text.
std::wstring item_text(HMENU menu, UINT id) {
  wchar_t text[256] = L"";
  GetMenuStringW(menu, id, text, 256, MF_BYCOMMAND);
  return text;
}

// Sets the menu item's text before its short cut, keeping the short cut;
// `text` empty gives back the stored one.
void set_item_text(HMENU menu, UINT id, const std::wstring& stored, const std::wstring& text,
                   bool enabled) {
  const std::size_t tab = stored.find(L'\t');
  // With "&Undo", a tab and "Ctrl+Z" stored, the text "Undo change" gives "&Undo change", a tab
  // and "Ctrl+Z". A stored text without a tab has no short cut to carry over.
  const std::wstring item =
      text.empty() ? stored : L"&" + text + (tab == std::wstring::npos ? L"" : stored.substr(tab));
  // ModifyMenuW replaces the whole item, its id too, so the same id is passed again as the new
  // one.
  ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id,
              item.c_str());
}

// A file dialog's filter of the kinds "Name (*.ext)": each name, then its pattern.
std::wstring file_kinds(std::initializer_list<std::string_view> kinds) {
  // The kind "Text (*.txt)" adds its whole name, a NUL, "*.txt" and a NUL; one without parentheses
  // gets "*.*". The dialog expects a second NUL at the end of the list, which the string's own
  // terminator supplies, so the filter has to be passed on by c_str().
  std::wstring filter;
  for (std::string_view kind : kinds) {
    const std::wstring text = from_utf8(kind);
    const std::size_t open = text.rfind(L'('), close = text.rfind(L')');
    filter += text + L'\0' +
              (open < close ? text.substr(open + 1, close - open - 1) : std::wstring(L"*.*")) +
              L'\0';
  }
  return filter;
}

// The extension of the filter's kind `index` (from 1), as ".csv".
std::wstring extension_of_kind(const std::wstring& filter, DWORD index) {
  std::size_t at = 0;
  // Names and patterns alternate, so the pattern of kind n comes after 2n - 1 NULs: for kind 2 the
  // loop passes the first name, the first pattern and the second name. If that pattern is "*.csv",
  // the part from its dot on, ".csv", is the result.
  for (DWORD i = 1; i < index * 2 && at < filter.size(); ++i) at = filter.find(L'\0', at) + 1;
  const std::wstring pattern = filter.substr(at, filter.find(L'\0', at) - at);
  const std::size_t dot = pattern.find(L'.');
  return dot == std::wstring::npos ? L"" : pattern.substr(dot);
}

}  // namespace

// The texts of Undo and Redo are read here, before update_menu first replaces them, because
// set_item_text needs the stored wording and short cut each time it builds an item.
TGamesForm::TGamesForm(entry::games_book& book)
    : form(stored::Games_window, nullptr, WS_OVERLAPPEDWINDOW, WS_EX_CONTROLPARENT),
      GameList(control(stored::Games_control::GameList)),
      DateEdit(control(stored::Games_control::DateEdit)),
      WhiteBox(control(stored::Games_control::WhiteBox)),
      ResultBox(control(stored::Games_control::ResultBox)),
      BlackBox(control(stored::Games_control::BlackBox)),
      AddButton(control(stored::Games_control::AddButton)),
      ChangeButton(control(stored::Games_control::ChangeButton)),
      DeleteButton(control(stored::Games_control::DeleteButton)),
      StatusLine(control(stored::Games_control::StatusLine)),
      book_(book),
      keys_(LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KEYS_Games))),
      undo_item_(item_text(GetMenu(handle()), ID_Games_UndoItem)),
      redo_item_(item_text(GetMenu(handle()), ID_Games_RedoItem)) {
  fit_to_client();
  fill_result_choices();
}

// Until this has run, dialogs_ is empty: the Players, Help and About commands do nothing, an
// import shows no findings, and an unknown name is refused without a question.
void TGamesForm::open_dialogs_with(const dialogs& opened) { dialogs_.emplace(opened); }

void TGamesForm::show() {
  // The files are looked at first, so that the rows drawn next are current. The list and status
  // are then drawn in any case, since take_in_changes draws nothing when the book has not changed.
  take_in_changes();
  show_games();
  show_status();
  clear_entry_row();
  SetWindowTextW(DateEdit, from_utf8(entry::today()).c_str());
  ShowWindow(handle(), SW_SHOWNORMAL);
  UpdateWindow(handle());
  SetFocus(DateEdit);
  SendMessageW(DateEdit, EM_SETSEL, 0, -1);
}

// The choices are added in the order of result_choices, and the box isn't created as a sorted one,
// so an item's index is also its index in that array. fill_entry_row and read_entry_row both rely
// on this.
void TGamesForm::fill_result_choices() {
  for (const games_texts::result_choice& choice : result_choices) {
    const std::wstring text = from_utf8(choice.text);
    SendMessageW(ResultBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void TGamesForm::show_games() {
  std::vector<std::vector<std::wstring>> rows;
  for (const entry::game_row& game : book_.game_rows()) {
    rows.push_back({std::to_wstring(game.number), from_utf8(game.date), from_utf8(game.white),
                    from_utf8(game.result), from_utf8(game.black)});
  }
  show_rows(GameList, rows);
}

void TGamesForm::show_status(const std::string& message) {
  // How things stand, then the last edit's remark or what a reading did of
  // its own accord; what keeps the files from showing, alone.
  const std::string& problem = book_.problem();
  const std::string& remark = !message.empty() ? message : book_.notice();
  // A problem stands alone. Otherwise a status line "12 games" with the remark "Saved" gives "12
  // games · Saved", and without a remark just "12 games". The argument wins over the book's own
  // notice.
  const std::string text = !problem.empty() ? problem
                           : remark.empty() ? book_.status_line()
                                            : book_.status_line() + " \u00b7 " + remark;
  SetWindowTextW(StatusLine, from_utf8(text).c_str());
  update_menu();
}

// Another program's change, taken in whenever the window is activated.
void TGamesForm::take_in_changes() {
  if (!book_.refresh()) return;
  show_games();
  show_status();
}

void TGamesForm::fill_entry_row(std::size_t index) {
  const entry::game_entry game = book_.entry_of(index);
  SetWindowTextW(DateEdit, from_utf8(game.date).c_str());
  SetWindowTextW(WhiteBox, from_utf8(game.white).c_str());
  SetWindowTextW(BlackBox, from_utf8(game.black).c_str());
  // A result found in none of the choices leaves item at -1, which clears the box's selection.
  int item = -1;
  for (std::size_t i = 0; i < std::size(result_choices); ++i) {
    if (result_choices[i].key == game.result) item = int(i);
  }
  SendMessageW(ResultBox, CB_SETCURSEL, WPARAM(item), 0);
  // Kept so that read_entry_row can tell whether a name has been changed since, and carry over the
  // outside ratings, which no box shows.
  shown_ = game;
}

// Leaves the date alone. Resetting correcting_ ends a correction, so the default button and the
// menu have to be brought up to date after it.
void TGamesForm::clear_entry_row() {
  SetWindowTextW(WhiteBox, L"");
  SetWindowTextW(BlackBox, L"");
  SendMessageW(ResultBox, CB_SETCURSEL, WPARAM(-1), 0);
  correcting_.reset();
  shown_.reset();
  show_default_button();
  update_menu();
}

entry::game_entry TGamesForm::read_entry_row() const {
  entry::game_entry game;
  game.date = to_utf8(text_of(DateEdit));
  // Names are completed here as well, since Enter can add the game while the focus is still in the
  // name box, before complete_name has run.
  game.white = to_utf8(completed(text_of(WhiteBox)));
  game.black = to_utf8(completed(text_of(BlackBox)));
  // With nothing chosen the box answers CB_ERR, which is -1, and the result becomes 0.
  const auto item = int(SendMessageW(ResultBox, CB_GETCURSEL, 0, 0));
  game.result =
      item >= 0 && item < int(std::size(result_choices)) ? result_choices[size_t(item)].key : 0;
  // A player from outside the club keeps his rating while his name stays.
  if (shown_ && shown_->white == game.white)
    game.outside_white_rating = shown_->outside_white_rating;
  if (shown_ && shown_->black == game.black)
    game.outside_black_rating = shown_->outside_black_rating;
  return game;
}

// The members whose names fit what is typed, in the box's list, dropped
// down while there are any.
void TGamesForm::offer_completions(HWND box) {
  // Filling the list and setting the text below can raise the very notice that leads here; the
  // flag keeps such a call from starting over.
  if (completing_) return;
  completing_ = true;
  const std::wstring typed = text_of(box);
  DWORD start = 0, end = 0;
  // The caret has to be read before the list is emptied: CB_RESETCONTENT clears the edit box too,
  // and the selection is lost with its text.
  SendMessageW(box, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  const std::vector<std::string> names =
      typed.empty() ? std::vector<std::string>{} : book_.completions(to_utf8(typed));
  SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : names) {
    const std::wstring wide = from_utf8(name);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  if (!names.empty()) SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
  // Dropping the list down puts its best match in the box: what was typed
  // stays, and the caret where it was.
  SetWindowTextW(box, typed.c_str());
  SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
  completing_ = false;
}

// Leaving the box, a name typed in part becomes the member's it fits alone.
void TGamesForm::complete_name(HWND box) {
  const std::wstring typed = text_of(box);
  const std::wstring name = completed(typed);
  if (name == typed) return;
  // The flag keeps offer_completions from dropping the list down again for a text the program
  // itself puts in.
  completing_ = true;
  SetWindowTextW(box, name.c_str());
  completing_ = false;
}

// Gives the member's name when just one fits, or when the first that fits equals the typed text
// apart from case. If "Ann" and "Anna" fit in that order, "ann" becomes "Ann", while "an" stays as
// typed. An empty text or one that fits nobody also comes back unchanged.
std::wstring TGamesForm::completed(const std::wstring& typed) const {
  if (typed.empty()) return typed;
  const std::vector<std::string> names = book_.completions(to_utf8(typed));
  if (names.empty()) return typed;
  const std::wstring first = from_utf8(names.front());
  return names.size() == 1 || same_case_aside(first, typed) ? first : typed;
}

void TGamesForm::AddButtonClick() {
  // A refused or cancelled entry returns here with the row still filled in, so that it can be
  // mended and tried again.
  if (!show_outcome(ask_about_newcomer(read_entry_row(), &TGamesForm::add_entry))) return;
  // The next game is often of the same evening: the date stays.
  clear_entry_row();
  select_row(GameList, book_.game_rows().size() - 1);
  SetFocus(WhiteBox);
}

void TGamesForm::ChangeItemClick() {
  const std::optional<std::size_t> row = selected_row(GameList);
  if (!row) {
    tell(games_texts::no_game_selected);
    return;
  }
  fill_entry_row(*row);
  // Set after fill_entry_row and before the two calls below, which read it to choose the default
  // button and to enable the Change button.
  correcting_ = row;
  show_default_button();
  update_menu();
  SetFocus(DateEdit);
  SendMessageW(DateEdit, EM_SETSEL, 0, -1);
}

void TGamesForm::ChangeButtonClick() {
  if (!correcting_) return;
  // Copied because clear_entry_row resets correcting_, and the row is still needed to select the
  // game afterwards.
  const std::size_t row = *correcting_;
  if (!show_outcome(ask_about_newcomer(read_entry_row(), &TGamesForm::change_entry))) return;
  clear_entry_row();
  select_row(GameList, row);
  SetFocus(GameList);
}

void TGamesForm::DeleteButtonClick() {
  const std::optional<std::size_t> row = selected_row(GameList);
  if (!row) {
    tell(games_texts::no_game_selected);
    return;
  }
  if (!show_outcome(book_.delete_game(*row))) return;
  // A deletion can move the games after it up a row, so an index held in correcting_ might then
  // name a different game; the correction is dropped.
  if (correcting_) clear_entry_row();
}

entry::edit_outcome TGamesForm::add_entry(const entry::game_entry& game) {
  return book_.add_game(game);
}

entry::edit_outcome TGamesForm::change_entry(const entry::game_entry& game) {
  // Needs correcting_ to be set; ChangeButtonClick, which passes this method on, returns early
  // when it isn't.
  return book_.change_game(*correcting_, game);
}

// Tries to save, and when the book doesn't know a name, asks about it and tries again with the
// answer: an outside player's rating goes into this copy of the game, a new member into the book.
// A cancelled question gives an empty outcome, which show_outcome treats as a refusal without a
// message.
entry::edit_outcome TGamesForm::ask_about_newcomer(
    entry::game_entry game, entry::edit_outcome (TGamesForm::*save)(const entry::game_entry&)) {
  // Each answer show_outcomes one side; a game has two.
  for (int asked = 0;; ++asked) {
    entry::edit_outcome outcome = (this->*save)(game);
    // With asked at 0, 1 and 2 there are at most three tries and two questions, one for each
    // player. A name still unknown at the third try is returned to the caller as it stands.
    if (!outcome.unknown || asked == 2 || !dialogs_) return outcome;
    const entry::unknown_name unknown = *outcome.unknown;
    // A beginning that several members' names have is no new name.
    if (book_.completions(unknown.name).size() > 1) {
      tell(games_texts::with_name(games_texts::several_members, unknown.name));
      return {};
    }
    const newcomer_answer answer = dialogs_->newcomer.ask(unknown.name);
    if (answer.choice == newcomer_answer::cancelled) return {};
    if (answer.choice == newcomer_answer::outside) {
      (unknown.white ? game.outside_white_rating : game.outside_black_rating) = answer.rating;
      continue;
    }
    const entry::edit_outcome added = book_.add_member(unknown.name, answer.rating);
    // A member the book refuses ends the attempt with that refusal; otherwise the loop goes round
    // and saves the game again, now that the name is known.
    if (!added.done) return added;
  }
}

// Shows what an edit did: the games as the files now hold them, and the
// edit's remark in the status line, or the refusal in a box.
bool TGamesForm::show_outcome(const entry::edit_outcome& outcome) {
  show_games();
  if (!outcome.done) {
    show_status();
    // An empty message means the user has already been told or has cancelled, so no box appears.
    if (!outcome.message.empty()) tell(outcome.message);
    return false;
  }
  show_status(outcome.message);
  return true;
}

void TGamesForm::tell(std::string_view message) { tell_in(handle(), message); }

void TGamesForm::UndoItemClick() { show_outcome(book_.undo()); }
void TGamesForm::RedoItemClick() { show_outcome(book_.redo()); }
void TGamesForm::WriteItemClick() { show_outcome(book_.write_rating_file()); }

void TGamesForm::CalculateItemClick() {
  const entry::calculate_outcome calculated = book_.calculate();
  // The calculation has an outcome type of its own; its two shared fields are copied over so that
  // show_outcome can report it like an edit.
  entry::edit_outcome outcome;
  outcome.done = calculated.done;
  outcome.message = calculated.message;
  show_outcome(outcome);
}

void TGamesForm::NextPeriodItemClick() {
  if (!confirmed(handle(), games_texts::next_period_question)) return;
  if (show_outcome(book_.next_period(entry::today()))) clear_entry_row();
}

void TGamesForm::ImportItemClick() {
  if (!confirmed(handle(), games_texts::import_question)) return;
  std::vector<std::string> findings;
  const entry::edit_outcome outcome = book_.import_rating_file(findings);
  if (dialogs_) dialogs_->findings.show_findings(outcome.message, findings);
  show_games();
  // A refused import has had its message shown with the findings, so the status line goes without
  // it.
  show_status(outcome.done ? outcome.message : std::string());
}

void TGamesForm::ExportItemClick() {
  const std::wstring filter =
      file_kinds({games_texts::export_text_kind, games_texts::export_comma_kind,
                  games_texts::export_semicolon_kind});
  const std::wstring caption = from_utf8(games_texts::export_caption);
  // The dialog reads the buffer as the name to start with, so it is filled with NULs to begin
  // empty, and it writes the chosen path into the same place.
  std::wstring path(MAX_PATH, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = handle();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = DWORD(path.size());
  dialog.lpstrTitle = caption.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog)) return;
  // Cuts the string at the terminator the dialog wrote; the NULs behind it would otherwise stay
  // part of the path.
  path.resize(path.find(L'\0'));
  // Filter kinds count from 1 in the order given above: 1 is text, 2 comma and 3 semicolon.
  // Reordering that list means changing this test and the one for 3 below.
  const bool csv = dialog.nFilterIndex != 1;
  // A name without an extension takes the kind's.
  if (path.find(L'.', path.find_last_of(L"\\/") + 1) == std::wstring::npos) {
    path += extension_of_kind(filter, dialog.nFilterIndex);
  }
  show_outcome(book_.export_list(to_utf8(path), csv, dialog.nFilterIndex == 3));
}

void TGamesForm::PlayersItemClick() {
  if (!dialogs_) return;
  dialogs_->players.show();
  show_games();
  show_status();
}

void TGamesForm::DeleteItemClick() { DeleteButtonClick(); }

void TGamesForm::HelpItemClick() {
  if (dialogs_) dialogs_->help.exec();
}

void TGamesForm::AboutItemClick() {
  if (dialogs_) dialogs_->about.exec();
}

// Posted rather than sent, so that the handler running now returns before the window deals with
// the close.
void TGamesForm::ExitItemClick() { PostMessageW(handle(), WM_CLOSE, 0, 0); }

void TGamesForm::update_menu() {
  HMENU menu = GetMenu(handle());
  // The Change button works only during a correction, the one time ChangeButtonClick has a row to
  // write to.
  EnableWindow(ChangeButton, correcting_.has_value());
  set_item_text(menu, ID_Games_UndoItem, undo_item_,
                book_.can_undo() ? from_utf8(book_.undo_text()) : L"", book_.can_undo());
  set_item_text(menu, ID_Games_RedoItem, redo_item_,
                book_.can_redo() ? from_utf8(book_.redo_text()) : L"", book_.can_redo());
}

void TGamesForm::show_default_button() {
  const bool changing = correcting_.has_value();
  // BM_SETSTYLE changes only how the buttons look; what Enter does comes from default_button, so
  // the two must follow the same rule for correcting_.
  SendMessageW(AddButton, BM_SETSTYLE, changing ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON, TRUE);
  SendMessageW(ChangeButton, BM_SETSTYLE, changing ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// Enter adds the game, or while a game is corrected keeps the change; in
// the list it starts the correction of the game selected.
int TGamesForm::default_button() const {
  if (GetFocus() == GameList) return ID_Games_ChangeItem;
  return correcting_ ? ID_Games_ChangeButton : IDOK;
}

bool TGamesForm::typing_in_a_box() const {
  wchar_t name[32] = L"";
  GetClassNameW(GetFocus(), name, 32);
  // The edit box inside an editable combo box has this class as well, so the name boxes count.
  // Without a focus the name stays empty and the answer is false.
  return lstrcmpiW(name, WC_EDITW) == 0;
}

LRESULT TGamesForm::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case DM_GETDEFID: return MAKELRESULT(default_button(), DC_HASDEFID);
    case WM_COMMAND: {
      const auto from = reinterpret_cast<HWND>(lparam);
      const bool name_box = from == WhiteBox || from == BlackBox;
      if (name_box && HIWORD(wparam) == CBN_EDITCHANGE) offer_completions(from);
      if (name_box && HIWORD(wparam) == CBN_KILLFOCUS) complete_name(from);
      // A name box reached by Tab or its label holds its name selected, so
      // that typing replaces it.
      if (name_box && HIWORD(wparam) == CBN_SETFOCUS) {
        // The range from 0 to -1 stands for the whole text.
        SendMessageW(from, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
      }
      // Del in a box one types in deletes a character there, not a game.
      if (lparam == 0 && HIWORD(wparam) == 1 && LOWORD(wparam) == ID_Games_DeleteItem &&
          typing_in_a_box()) {
        // The short cut has already taken the key press from the box, so it is sent on by hand. A
        // high word of 1 marks a command from a short cut; one picked from the menu has 0 and
        // still deletes the game.
        SendMessageW(GetFocus(), WM_KEYDOWN, VK_DELETE, 0);
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lparam);
      if (notice->hwndFrom == GameList && notice->code == LVN_ITEMACTIVATE) {
        // A double click in the list arrives here as an activation and starts a correction, as the
        // menu item does.
        run_handler(handle(), [this] { ChangeItemClick(); });
      }
      return 0;
    }
    case WM_INITMENUPOPUP: update_menu(); break;
    case WM_ACTIVATE:
      // Runs on activation only, before keep_focus, whose true result ends the handling of this
      // message.
      if (LOWORD(wparam) != WA_INACTIVE) run_handler(handle(), [this] { take_in_changes(); });
      // Back to the control that had the focus, after another program.
      if (keep_focus(wparam)) return 0;
      break;
    case WM_CLOSE:
      // As the main window, closing it ends the program.
      PostQuitMessage(0);
      return 0;
  }
  return form::on_message(message, wparam, lparam);
}

void TGamesForm::on_command(int id) {
  run_handler(handle(), [this, id] {
    switch (id) {
      // IDOK comes from the Add button and from Enter while no game is being corrected, as
      // default_button decides.
      case IDOK: AddButtonClick(); break;
      case IDCANCEL:
        // Escape leaves a correction, keeping the game as it was.
        if (correcting_) clear_entry_row();
        break;
      case ID_Games_ChangeButton: ChangeButtonClick(); break;
      case ID_Games_ChangeItem: ChangeItemClick(); break;
      case ID_Games_DeleteButton: DeleteButtonClick(); break;
      case ID_Games_DeleteItem: DeleteItemClick(); break;
      case ID_Games_UndoItem: UndoItemClick(); break;
      case ID_Games_RedoItem: RedoItemClick(); break;
      case ID_Games_WriteItem: WriteItemClick(); break;
      case ID_Games_CalculateItem: CalculateItemClick(); break;
      case ID_Games_ExportItem: ExportItemClick(); break;
      case ID_Games_ImportItem: ImportItemClick(); break;
      case ID_Games_NextPeriodItem: NextPeriodItemClick(); break;
      case ID_Games_PlayersItem: PlayersItemClick(); break;
      case ID_Games_HelpItem: HelpItemClick(); break;
      case ID_Games_AboutItem: AboutItemClick(); break;
      case ID_Games_ExitItem: ExitItemClick(); break;
    }
  });
}

}  // namespace kvalmark::ui
