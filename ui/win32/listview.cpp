// The rows of a list view in report form.
#include "windowlib_parts.hpp"

#include <commctrl.h>

#include <algorithm>

namespace kvalmark::ui {

// Notes the selection before the items go, as deleting them loses it, and restores it by index:
// with row 4 selected and three new rows, min(4, 2) selects row 2.
void show_rows(HWND list, const std::vector<std::vector<std::wstring>>& rows) {
  const std::optional<std::size_t> selected = selected_row(list);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      std::wstring text = rows[row][column];
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = int(row);
      item.iSubItem = int(column);
      item.pszText = text.data();
      // Column 0 inserts the item and later columns set text on it, so column 0 has to come first.
      SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, column == 0 ? 0 : row,
                   reinterpret_cast<LPARAM>(&item));
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  if (selected && !rows.empty()) select_row(list, std::min(*selected, rows.size() - 1));
  InvalidateRect(list, nullptr, TRUE);
}

std::optional<std::size_t> selected_row(HWND list) {
  const auto row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  // LVM_GETNEXTITEM answers -1 when no row is selected.
  if (row < 0) return std::nullopt;
  return std::size_t(row);
}

void select_row(HWND list, std::size_t row) {
  LVITEMW item{};
  // The mask names the bits to change, so the row's other state bits stay as they are.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

}  // namespace kvalmark::ui
