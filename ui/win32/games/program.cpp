/*
 * Builds the program's windows around one games book, runs the event loop, and opens the pages the
 * book passes to open_page. A page's path is made absolute, then goes to the file named by an
 * environment variable if there is one, otherwise to the shell.
 */
#include "program.hpp"

#include <shellapi.h>

#include "GamesAbout_layout.hpp"
#include "GamesHelp_layout.hpp"
#include "fileops.hpp"
#include "flow.hpp"
#include "games_texts.hpp"

namespace kvalmark::ui {
namespace {

// Owns a file handle.
class file_handle {
 public:
  explicit file_handle(HANDLE handle) : handle_(handle) {}
  ~file_handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  file_handle(const file_handle&) = delete;
  file_handle& operator=(const file_handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::wstring full_path(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    // On success the length leaves out the closing null and is below the buffer's size; otherwise
    // it is the size needed, null included. A path of 300 characters first returns 301, the buffer
    // grows to 301, and the second call returns 300.
    const DWORD length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

// The test hook: the page's path appended to the file the variable names.
bool hand_page_to_hook(const std::wstring& page) {
  wchar_t hook[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"KVALMARK_OPEN_PAGE", hook, MAX_PATH);
  // Zero means the variable is unset or empty, MAX_PATH or more that its value did not fit; the
  // page then goes to the shell.
  if (length == 0 || length >= MAX_PATH) return false;
  // With append access alone, each write lands at the end of the file, so earlier lines stay.
  const file_handle file(CreateFileW(hook, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::string line = to_utf8(page) + "\r\n";
  DWORD written = 0;
  if (file.get() != INVALID_HANDLE_VALUE) {
    WriteFile(file.get(), line.data(), DWORD(line.size()), &written, nullptr);
  }
  return true;
}

}  // namespace

void open_page(const std::string& path) {
  const std::wstring page = full_path(from_utf8(path));
  if (hand_page_to_hook(page)) return;
  // ShellExecuteW's old result: above 32 when it opened the page.
  const auto opened = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (opened <= 32) tell_in(nullptr, games_texts::with_name(games_texts::page_not_opened, path));
}

games_program::games_program()
    : book_(system_fileops(), open_page),
      GamesForm(book_),
      PlayersForm(GamesForm.handle(), book_),
      NewcomerForm(GamesForm.handle()),
      FindingsForm(GamesForm.handle()),
      GamesHelpForm(stored::GamesHelp_window, GamesForm.handle()),
      GamesAboutForm(stored::GamesAbout_window, GamesForm.handle()) {
  // The dialogs need the main window's handle as they are built, so the main window learns of them
  // only here, before run shows it.
  GamesForm.open_dialogs_with(
      {PlayersForm, NewcomerForm, FindingsForm, GamesHelpForm, GamesAboutForm});
}

int games_program::run() {
  GamesForm.show();
  return run_event_loop(GamesForm.handle(), GamesForm.keys());
}

}  // namespace kvalmark::ui
