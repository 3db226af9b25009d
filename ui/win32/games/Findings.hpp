#pragma once

#include <string>
#include <vector>

#include "modaldialog.hpp"

namespace kvalmark::ui {

// What the import of a hand-made RATING.TXT found, one finding a row, and
// whether it was taken.
class TFindingsForm : public modal_dialog {
 public:
  explicit TFindingsForm(HWND main_window);
  void show_findings(const std::string& outcome, const std::vector<std::string>& findings);

  HWND OutcomeLabel;
  HWND FindingList;

 protected:
  void on_command(int id) override;

 private:
  void widen_to_findings();
};

}  // namespace kvalmark::ui
