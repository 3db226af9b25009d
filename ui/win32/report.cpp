// For the tests only: what a form's texts need and the fonts it chose.
#include <algorithm>
#include <string>

#include "windowlib_parts.hpp"

namespace kvalmark::ui {

using namespace parts;

void form::report_if_asked() const {
  // For the tests only: where KVALMARK_WINDOW_REPORT names a file, each
  // showing appends the fonts the window chose and what its texts need.
  wchar_t path[MAX_PATH];
  if (GetEnvironmentVariableW(L"KVALMARK_WINDOW_REPORT", path, MAX_PATH) == 0) return;
  std::string lines = std::string("window ") + layout_.name + " dpi " + std::to_string(dpi_) + "\n";
  // Which common controls the manifest brought: only the path tells 6 from 5.
  wchar_t controls_dll[MAX_PATH] = L"";
  GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), controls_dll, MAX_PATH);
  lines += "comctl32 " + utf8(controls_dll) + "\n";
  const auto controls = layout_.controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const stored::control& c = controls[i];
    HFONT font = font_of(c);
    if (c.text == nullptr || font == nullptr) continue;
    const measuring_dc dc(controls_[i], font);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(dc.get(), LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    RECT box;
    GetClientRect(controls_[i], &box);
    RECT text{0, 0, 0, 0};
    if (c.word_wrap) {
      const auto lines = wrapped_lines(dc.get(), c.text, box.right);
      for (std::wstring_view line : lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc.get(), line.data(), int(line.size()), &size);
        text.right = std::max(text.right, size.cx);
      }
      text.bottom = LONG(lines.size()) * line_height(dc.get());
    } else {
      // A mnemonic's & takes no room: a button's, or a label's that names a box.
      const bool mnemonic = c.type != stored::kind::label || c.buddy >= 0;
      const UINT prefix = mnemonic ? 0 : DT_NOPREFIX;
      DrawTextW(dc.get(), c.text, -1, &text, DT_CALCRECT | prefix | DT_SINGLELINE);
    }
    // TMPF_FIXED_PITCH set means a proportional face.
    const bool monospaced = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
    lines += "font " + std::string(c.name) + " \"" + utf8(face) + "\" " +
             (monospaced ? "fixed " : "proportional ") +
             std::to_string(metrics.tmHeight - metrics.tmInternalLeading) + " text " +
             std::to_string(text.right) + " " + std::to_string(text.bottom) + " box " +
             std::to_string(box.right) + " " + std::to_string(box.bottom) + "\n";
  }
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, lines.data(), DWORD(lines.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace kvalmark::ui
