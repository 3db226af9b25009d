/*
 * Lets the club's members be edited through the book and shows the list anew after each attempt.
 * exec() refreshes the book and fills the list; moving to another row copies that member into the
 * edit fields, which the button handlers read back. Renaming, rating and removal name the member
 * to the book by row number, so the rows must stay in the order of member_rows(). show_outcome()
 * ends each of these edits, reporting a refusal if there was one.
 */
#include "Players.hpp"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTreeWidgetItem>

#include "Newcomer.hpp"
#include "games_texts.hpp"
#include "windowlib.hpp"

namespace kvalmark::ui {

TPlayersForm::TPlayersForm(entry::games_book& book, QWidget* main_window)
    : modal_dialog(main_window, escape_key::closes), book_(book) {
  setupUi(this);
  // Only after setupUi(), which makes the controls that are scaled here and connected next.
  fit_to_client(property("clientSize").toSize());
  bind_events();
}

void TPlayersForm::bind_events() {
  connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(AddButton); });
  connect(RenameButton, &QPushButton::clicked, this, [this] { RenameButtonClick(RenameButton); });
  connect(RatingButton, &QPushButton::clicked, this, [this] { RatingButtonClick(RatingButton); });
  connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveButtonClick(RemoveButton); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(CloseButton); });
  connect(MemberList, &QTreeWidget::currentItemChanged, this, [this] { fill_member_row(); });
}

int TPlayersForm::exec() {
  // The refresh comes before the rows are read, so the list opens on the book's present state and
  // not on that of the last showing.
  book_.refresh();
  show_members();
  MemberList->setFocus();
  return modal_dialog::exec();
}

void TPlayersForm::show_members() {
  QList<QStringList> rows;
  for (const entry::member_row& member : book_.member_rows()) {
    rows.append({QString::fromStdString(member.name), QString::number(member.rating),
                 QString::number(member.games)});
  }
  show_rows(MemberList, rows);
  // The first member, where none was selected.
  if (!selected_row(MemberList)) select_row(MemberList, 0);
}

void TPlayersForm::fill_member_row() {
  const QTreeWidgetItem* item = MemberList->currentItem();
  // There is no current item while the list is empty; the edit fields then keep what they hold.
  if (item == nullptr) return;
  NameEdit->setText(item->text(0));
  RatingEdit->setText(item->text(1));
}

std::optional<std::size_t> TPlayersForm::selected_member_or_say() {
  const auto member = selected_row(MemberList);
  if (!member) {
    QMessageBox::warning(this, QCoreApplication::applicationName(),
                         QString::fromUtf8(games_texts::no_member_selected));
  }
  return member;
}

std::optional<std::int32_t> TPlayersForm::typed_rating_or_say() {
  const auto rating = typed_rating(RatingEdit->text());
  if (!rating) {
    QMessageBox::warning(this, QCoreApplication::applicationName(),
                         QString::fromUtf8(games_texts::rating_refused));
    RatingEdit->setFocus();
  }
  return rating;
}

bool TPlayersForm::show_outcome(const entry::edit_outcome& outcome) {
  if (!outcome.done) {
    QMessageBox::warning(this, QCoreApplication::applicationName(),
                         QString::fromStdString(outcome.message));
  }
  // Done after a refusal too, so the rows match the book whatever the outcome.
  show_members();
  return outcome.done;
}

void TPlayersForm::AddButtonClick(QObject*) {
  run_handler(this, [this] {
    const auto rating = typed_rating_or_say();
    if (!rating) return;
    if (show_outcome(book_.add_member(NameEdit->text().toStdString(), *rating))) {
      // Relies on the book listing a new member last: with 12 rows after the addition, row 11 is
      // selected. The count is right only because show_outcome() has already rebuilt the list.
      select_row(MemberList, static_cast<std::size_t>(MemberList->topLevelItemCount() - 1));
    }
  });
}

void TPlayersForm::RenameButtonClick(QObject*) {
  run_handler(this, [this] {
    if (const auto member = selected_member_or_say()) {
      show_outcome(book_.rename_member(*member, NameEdit->text().toStdString()));
    }
  });
}

void TPlayersForm::RatingButtonClick(QObject*) {
  run_handler(this, [this] {
    const auto member = selected_member_or_say();
    // The rating is looked at only once a member is selected, so a single click brings up at most
    // one of the two warnings.
    const auto rating = member ? typed_rating_or_say() : std::nullopt;
    if (rating) show_outcome(book_.set_rating(*member, *rating));
  });
}

void TPlayersForm::RemoveButtonClick(QObject*) {
  run_handler(this, [this] {
    const auto member = selected_member_or_say();
    if (!member) return;
    // The name in the question comes from the list row, not from NameEdit, which may hold a
    // changed name that was never saved.
    const QString question = QString::fromStdString(games_texts::with_name(
        games_texts::remove_question, MemberList->currentItem()->text(0).toStdString()));
    if (QMessageBox::question(this, QCoreApplication::applicationName(), question) ==
        QMessageBox::Yes) {
      show_outcome(book_.remove_member(*member));
    }
  });
}

void TPlayersForm::CloseButtonClick(QObject*) { accept(); }

}  // namespace kvalmark::ui
