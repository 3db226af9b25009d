#pragma once

#include <string>
#include <vector>

#include "modaldialog.hpp"
#include "ui_Findings.h"

namespace kvalmark::ui {

// What an import found in a hand-made RATING.TXT: the outcome above, one
// finding a row below. Its controls are the stored layout's.
class TFindingsForm : public modal_dialog, public Ui::TFindingsForm {
  Q_OBJECT

 public:
  explicit TFindingsForm(QWidget* main_window = nullptr);

  // Shows the outcome's message and the findings, and waits for OK.
  void show_findings(const std::string& outcome, const std::vector<std::string>& findings);

 private:
  void bind_events();
};

}  // namespace kvalmark::ui
