#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "modaldialog.hpp"
#include "ui_Newcomer.h"

namespace kvalmark::ui {

// What the officer decided about a name that is no member's.
struct newcomer_answer {
  bool to_club = true;  // else a player outside the club
  std::int32_t rating = 0;
};

// The question for a name of the entry row that is no member's: add him to
// the club, or enter him as a player outside it, with his rating. Its
// controls are the stored layout's.
class TNewcomerForm : public modal_dialog, public Ui::TNewcomerForm {
  Q_OBJECT

 public:
  explicit TNewcomerForm(QWidget* main_window = nullptr);

  // The answer about `name`, or nothing where the officer cancelled.
  std::optional<newcomer_answer> ask(const std::string& name);

 private:
  static constexpr int to_club = 10;
  static constexpr int outside = 11;

  void bind_events();
  void answer_with(int choice);
};

// A rating as typed: a whole number, or nothing.
std::optional<std::int32_t> typed_rating(const QString& text);

}  // namespace kvalmark::ui
