/*
 * Message boxes that take UTF-8 text, and the reading of a typed rating, which reports a refusal
 * itself so that callers need only stop.
 */
#include "flow.hpp"

#include <charconv>
#include <string>

#include "games_texts.hpp"
#include "windowlib.hpp"

namespace kvalmark::ui {

void tell_in(HWND owner, std::string_view message) {
  const std::wstring text = from_utf8(message);
  MessageBoxW(owner, text.c_str(), application_title().c_str(), MB_ICONEXCLAMATION | MB_OK);
}

bool confirmed(HWND owner, std::string_view question) {
  const std::wstring text = from_utf8(question);
  return MessageBoxW(owner, text.c_str(), application_title().c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::optional<std::int32_t> rating_in(HWND owner, HWND edit) {
  const std::string typed = to_utf8(text_of(edit));
  std::int32_t rating = 0;
  const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), rating);
  // The number must fill the box: "1500" passes, while "15a" stops at the a, and " 1500" or
  // "+1500" fails at its first character. A minus sign is accepted.
  if (error == std::errc() && end == typed.data() + typed.size() && !typed.empty()) return rating;
  tell_in(owner, games_texts::rating_refused);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  return std::nullopt;
}

}  // namespace kvalmark::ui
