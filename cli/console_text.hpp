#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kvalmark::cli {

// Writes text in the files' encoding to a stream: on a Windows console
// through its wide calls, so that every letter shows whatever the console's
// own code page; redirected, and on other systems, as the bytes it is.
void put_text(std::FILE* stream, std::string_view text);

#ifdef _WIN32
// An argument in the ANSI code page, and whether it holds every letter as
// typed: no letter turned into a look-alike or a "?".
struct ansi_argument {
  std::string text;
  bool exact;
};
std::vector<ansi_argument> ansi_arguments(int argc, wchar_t** argv);
#endif

}  // namespace kvalmark::cli
