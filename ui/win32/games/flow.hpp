#pragma once

// What the games program's windows share beyond the machinery: a remark or
// refusal in a box, and a rating as typed.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kvalmark::ui {

// A box with `message` (UTF-8) and the application title as its caption.
void tell_in(HWND owner, std::string_view message);

// Asks `question` (UTF-8), Yes or No; true for Yes.
bool confirmed(HWND owner, std::string_view question);

// The whole number typed in `edit`; otherwise says so and gives the box the
// focus.
std::optional<std::int32_t> rating_in(HWND owner, HWND edit);

}  // namespace kvalmark::ui
