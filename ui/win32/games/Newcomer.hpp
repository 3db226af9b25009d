#pragma once

#include <cstdint>
#include <string_view>

#include "modaldialog.hpp"

namespace kvalmark::ui {

struct newcomer_answer {
  enum choice_kind { cancelled, club, outside };
  choice_kind choice = cancelled;
  std::int32_t rating = 0;
};

// The question for a name of the entry row that is no member's: add him to
// the club, or enter him as a player outside it, with his rating.
class TNewcomerForm : public modal_dialog {
 public:
  explicit TNewcomerForm(HWND main_window);
  newcomer_answer ask(std::string_view name);

  HWND QuestionLabel;
  HWND RatingEdit;

 protected:
  void on_command(int id) override;
  HWND first_focus() const override { return RatingEdit; }

 private:
  void answer(newcomer_answer::choice_kind choice);
  newcomer_answer answer_;
};

}  // namespace kvalmark::ui
