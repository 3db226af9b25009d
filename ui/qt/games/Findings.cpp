/*
 * Fills a modal dialog with an outcome text and a list of findings, then blocks until it is
 * closed.
 */
#include "Findings.hpp"

#include <QTreeWidgetItem>

namespace kvalmark::ui {

TFindingsForm::TFindingsForm(QWidget* main_window) : modal_dialog(main_window, escape_key::closes) {
  setupUi(this);
  fit_to_client(property("clientSize").toSize());
  bind_events();
}

void TFindingsForm::bind_events() {
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TFindingsForm::show_findings(const std::string& outcome,
                                  const std::vector<std::string>& findings) {
  OutcomeLabel->setText(QString::fromStdString(outcome));
  // The form is reused, so the last call's rows go first; the list owns the new ones.
  FindingList->clear();
  for (const std::string& finding : findings) {
    FindingList->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(finding)}));
  }
  exec();
}

}  // namespace kvalmark::ui
