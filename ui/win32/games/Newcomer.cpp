/*
 * Puts one question about a name and hands back the choice with a rating, the answer travelling
 * through answer_ while the dialog runs.
 */
#include "Newcomer.hpp"

#include "Newcomer_layout.hpp"
#include "flow.hpp"
#include "games_texts.hpp"

namespace kvalmark::ui {

TNewcomerForm::TNewcomerForm(HWND main_window)
    : modal_dialog(stored::Newcomer_window, main_window),
      QuestionLabel(control(stored::Newcomer_control::QuestionLabel)),
      RatingEdit(control(stored::Newcomer_control::RatingEdit)) {}

newcomer_answer TNewcomerForm::ask(std::string_view name) {
  SetWindowTextW(QuestionLabel,
                 from_utf8(games_texts::with_name(games_texts::newcomer_question, name)).c_str());
  SetWindowTextW(RatingEdit, L"");
  // Reset before the dialog runs, so closing it by Cancel or Escape returns cancelled and not the
  // answer given to an earlier name.
  answer_ = {};
  exec();
  return answer_;
}

void TNewcomerForm::answer(newcomer_answer::choice_kind choice) {
  const std::optional<std::int32_t> rating = rating_in(handle(), RatingEdit);
  // A refused rating leaves the dialog open for another try.
  if (!rating) return;
  answer_ = {choice, *rating};
  close(closed_by_ok);
}

void TNewcomerForm::on_command(int id) {
  if (id == IDOK) answer(newcomer_answer::club);
  if (id == ID_Newcomer_OutsideButton) answer(newcomer_answer::outside);
  if (id == ID_Newcomer_CancelButton || id == IDCANCEL) close(closed_by_frame);
}

}  // namespace kvalmark::ui
