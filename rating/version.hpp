#pragma once

namespace kvalmark {

// The program's name and version, as the main window's caption shows it.
inline constexpr const char* program_version_text = "Kvalmark 1.1e";

}  // namespace kvalmark
