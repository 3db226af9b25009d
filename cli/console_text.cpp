/*
 * Moves text between the ANSI code page the program works in and the UTF-16 that Windows uses for
 * arguments and its console. Arguments are narrowed on the way in, with a flag for letters that
 * did not survive; output is widened on the way out when the stream is a console, and goes out as
 * plain bytes otherwise.
 */
#include "console_text.hpp"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#endif

namespace kvalmark::cli {

#ifdef _WIN32

namespace {

std::wstring wide(std::string_view text) {
  // The conversion call fails on a length of 0, so empty text is answered here.
  if (text.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace

void put_text(std::FILE* stream, std::string_view text) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode fails on a handle that is no console, which is how a file or pipe is told
  // apart.
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  // Bytes still in stdio's buffer would otherwise appear after this text, which goes straight to
  // the handle.
  std::fflush(stream);
  // The console takes lines ended by "\n" alone.
  const std::wstring letters = wide(text);
  DWORD written = 0;
  ::WriteConsoleW(handle, letters.data(), static_cast<DWORD>(letters.size()), &written, nullptr);
}

std::vector<ansi_argument> ansi_arguments(int argc, wchar_t** argv) {
  std::vector<ansi_argument> args;
  for (int i = 0; i < argc; ++i) {
    const std::wstring_view arg = argv[i];
    ansi_argument converted{{}, true};
    if (!arg.empty()) {
      BOOL defaulted = FALSE;
      const int length = static_cast<int>(arg.size());
      // The first call only measures. Its flag turns a letter the code page lacks into the default
      // character and sets defaulted, instead of choosing a look-alike.
      const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, arg.data(), length, nullptr,
                                          0, nullptr, &defaulted);
      converted.text.resize(static_cast<std::size_t>(n));
      defaulted = FALSE;
      ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, arg.data(), length, converted.text.data(),
                            n, nullptr, &defaulted);
      converted.exact = !defaulted;
    }
    args.push_back(std::move(converted));
  }
  return args;
}

#else

void put_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

#endif

}  // namespace kvalmark::cli
