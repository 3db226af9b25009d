// The program around its windows: its title, the error box, the carried
// font and the event loop.
#include <cwchar>

#include "application_title.hpp"
#include "resources.h"
#include "windowlib_parts.hpp"

namespace kvalmark::ui {
namespace {

using namespace parts;

// EnumFontFamiliesExW calls back for the fonts of this face name in whatever character set, so
// found stays false when there is none.
bool installed(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        // One match answers the question, so returning 0 ends the enumeration.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

constexpr const wchar_t* often_missing = L"Goudy Old Style";
constexpr const wchar_t* carried_face = L"Goudy Bookletter 1911";

}  // namespace

// Takes the text to be in the system's ANSI code page. The first call only measures and the second
// fills; an empty text returns early because the conversion fails on a length of 0.
std::wstring parts::widened(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

std::wstring parts::window_text(HWND window) {
  // The extra place is for the terminator GetWindowTextW writes; the resize then cuts the string
  // to the characters copied.
  std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

std::wstring from_utf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
  return wide;
}

std::string to_utf8(std::wstring_view text) { return parts::utf8(text); }

std::wstring text_of(HWND control) { return parts::window_text(control); }

std::string parts::utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), size, nullptr,
                      nullptr);
  return narrow;
}

std::wstring application_title() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // For a path that doesn't fit, the call returns the buffer's full size, so only a smaller
    // length means a whole path; otherwise the buffer doubles, from 260 to 520 and on.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::wstring title(application_title_part<wchar_t>(path));
  // Only the first character keeps its case: a part "ABC" becomes "Abc".
  if (title.size() > 1) CharLowerBuffW(title.data() + 1, DWORD(title.size() - 1));
  return title;
}

void show_error_box(HWND owner, std::string_view message) {
  const focus_keeper focus;
  const std::wstring text = widened(message) + L'.';
  MessageBoxW(owner, text.c_str(), application_title().c_str(), MB_ICONSTOP | MB_OK);
}

const wchar_t* face_on_this_system(const wchar_t* stored) {
  if (std::wcscmp(stored, often_missing) == 0 && !installed(often_missing)) return carried_face;
  return stored;
}

// Loads the substitute that face_on_this_system names, and only where the usual face is missing. A
// font added from memory belongs to this process alone and goes with this object, which therefore
// has to outlive the windows drawing with it.
carried_font::carried_font() {
  if (installed(often_missing)) return;
  HRSRC found = FindResourceW(instance(), MAKEINTRESOURCEW(KV_CARRIED_FONT), RT_RCDATA);
  HGLOBAL data = found != nullptr ? LoadResource(instance(), found) : nullptr;
  if (data == nullptr) return;
  DWORD faces = 0;
  font_ =
      AddFontMemResourceEx(LockResource(data), SizeofResource(instance(), found), nullptr, &faces);
}

carried_font::~carried_font() {
  if (font_ != nullptr) RemoveFontMemResourceEx(font_);
}

int run_event_loop(HWND main_window, HACCEL keys) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Short cuts are tried first, then dialog keys such as Tab and Enter. A message that either
    // one takes has been dealt with and must not be dispatched again.
    if (keys != nullptr && TranslateAcceleratorW(main_window, keys, &message)) continue;
    if (IsDialogMessageW(main_window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;  // however the program ends
}

}  // namespace kvalmark::ui
