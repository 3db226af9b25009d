#pragma once

namespace kvalmark {

// The program's name and version, as the main window's caption shows it.
inline constexpr const char* program_version_text = "Kvalmark 1.1e";

inline constexpr const char* copyright_text = "Copyright (c) 2026 The Kvalmark developers";
// The licence in the words the GNU tools use for theirs.
inline constexpr const char* license_text =
    "License MIT <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";
// Where to find the program and report its faults.
inline constexpr const char* home_page = "https://kvalmark.example.org/";

}  // namespace kvalmark
