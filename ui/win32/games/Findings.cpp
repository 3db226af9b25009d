#include "Findings.hpp"

#include <commctrl.h>

#include "Findings_layout.hpp"

namespace kvalmark::ui {

TFindingsForm::TFindingsForm(HWND main_window)
    : modal_dialog(stored::Findings_window, main_window),
      OutcomeLabel(control(stored::Findings_control::OutcomeLabel)),
      FindingList(control(stored::Findings_control::FindingList)) {}

void TFindingsForm::show_findings(const std::string& outcome,
                                  const std::vector<std::string>& findings) {
  SetWindowTextW(OutcomeLabel, from_utf8(outcome).c_str());
  std::vector<std::vector<std::wstring>> rows;
  for (const std::string& finding : findings) rows.push_back({from_utf8(finding)});
  show_rows(FindingList, rows);
  widen_to_findings();
  exec();
}

// A finding is longer than the stored column: the column grows to the
// longest, never below its stored width, and the list scrolls across to it.
void TFindingsForm::widen_to_findings() {
  const int stored =
      scaled(stored::Findings_window.controls()[stored::Findings_control::FindingList.index]
                 .columns()[0]
                 .width);
  SendMessageW(FindingList, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
  if (SendMessageW(FindingList, LVM_GETCOLUMNWIDTH, 0, 0) < stored) {
    SendMessageW(FindingList, LVM_SETCOLUMNWIDTH, 0, stored);
  }
}

void TFindingsForm::on_command(int id) {
  // Nothing to decide: Escape closes it as OK does.
  if (id == IDOK || id == IDCANCEL) close(closed_by_ok);
}

}  // namespace kvalmark::ui
