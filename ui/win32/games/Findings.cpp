#include "Findings.hpp"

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
  exec();
}

void TFindingsForm::on_command(int id) {
  // Nothing to decide: Escape closes it as OK does.
  if (id == IDOK || id == IDCANCEL) close(closed_by_ok);
}

}  // namespace kvalmark::ui
