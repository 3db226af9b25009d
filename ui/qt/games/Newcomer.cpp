/*
 * Puts the question about an unknown name and turns the button pressed into an answer. ask() runs
 * the dialog and reads its result code. The two answer buttons go through answer_with(), which
 * ends the dialog with their code only if the rating parses; a cancel skips that check.
 */
#include "Newcomer.hpp"

#include <QMessageBox>

#include "games_texts.hpp"

namespace kvalmark::ui {

// " 1450 " gives 1450; an empty text, "12.5" or a number too large for int gives nothing. A minus
// sign is accepted, as no range is checked here.
std::optional<std::int32_t> typed_rating(const QString& text) {
  bool whole = false;
  const int rating = text.trimmed().toInt(&whole);
  if (!whole) return std::nullopt;
  return rating;
}

TNewcomerForm::TNewcomerForm(QWidget* main_window) : modal_dialog(main_window, escape_key::closes) {
  setupUi(this);
  fit_to_client(property("clientSize").toSize());
  bind_events();
}

void TNewcomerForm::bind_events() {
  connect(ClubButton, &QPushButton::clicked, this, [this] { answer_with(to_club); });
  connect(OutsideButton, &QPushButton::clicked, this, [this] { answer_with(outside); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewcomerForm::answer_with(int choice) {
  if (!typed_rating(RatingEdit->text())) {
    QMessageBox::warning(this, windowTitle(), QString::fromUtf8(games_texts::rating_refused));
    RatingEdit->setFocus();
    return;
  }
  done(choice);
}

std::optional<newcomer_answer> TNewcomerForm::ask(const std::string& name) {
  QuestionLabel->setText(
      QString::fromStdString(games_texts::with_name(games_texts::newcomer_question, name)));
  RatingEdit->clear();
  RatingEdit->setFocus();
  const int choice = exec();
  if (choice != to_club && choice != outside) return std::nullopt;
  // The rating is dereferenced without a test because answer_with() passes on either code only
  // after this same text has parsed.
  return newcomer_answer{.to_club = choice == to_club, .rating = *typed_rating(RatingEdit->text())};
}

}  // namespace kvalmark::ui
