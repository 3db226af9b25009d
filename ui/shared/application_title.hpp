#pragma once

// The application's title, shown on the task bar and as the caption of its
// message boxes: the program file's name without its folder and without
// everything from its first full stop on, every character after the first in
// lower case ("C:\Club\KVALMARK.EXE" gives "Kvalmark").

#include <array>
#include <cstddef>
#include <string_view>

namespace kvalmark::ui {

// Where the title lies in `path`; each window layer lowers the case with its
// platform's own rules, which know more letters than ASCII.
template <typename Char>
std::basic_string_view<Char> application_title_part(std::basic_string_view<Char> path) {
#ifdef _WIN32
  const std::size_t folder_end = path.find_last_of(
      std::basic_string_view<Char>{std::array<Char, 2>{Char('/'), Char('\\')}.data(), 2});
#else
  const std::size_t folder_end = path.rfind(Char('/'));
#endif
  std::basic_string_view<Char> name =
      folder_end == std::basic_string_view<Char>::npos ? path : path.substr(folder_end + 1);
  return name.substr(0, name.find(Char('.')));
}

}  // namespace kvalmark::ui
