#pragma once

#include <memory>
#include <optional>

#include <string>
#include <string_view>
#include <vector>
#include "fileops.hpp"

namespace kvalmark::club {

// How the club's files spell letters beyond ASCII: the system's code page.
// On Windows that is the ANSI code page, its letters as the system has
// them; on Linux a folder whose files are all UTF-8 is taken as UTF-8, any
// other as Windows-1252.
class text_encoding {
 public:
  static text_encoding utf8();
  static text_encoding windows_1252();
  // A single-byte code page of these letters.
  explicit text_encoding(std::shared_ptr<const code_page_letters> letters)
      : letters_(std::move(letters)) {}
  bool is_utf8() const { return letters_ == nullptr; }
  const code_page_letters& letters() const { return *letters_; }
  bool operator==(const text_encoding& other) const {
    return letters_ == other.letters_ ||
           (letters_ && other.letters_ && *letters_ == *other.letters_);
  }

 private:
  std::shared_ptr<const code_page_letters> letters_;  // none for UTF-8
};
// Windows-1252's letters, as the library knows them itself.
extern const code_page_letters windows_1252_letters;

bool is_utf8(std::string_view bytes);
// The encoding of a folder whose files hold these bytes together. On
// Windows the system's code page, asked through `ops`; where it is not a
// single-byte one, only ASCII letters are known.
text_encoding encoding_of(fileops& ops, const std::vector<std::string_view>& files);

// "Case aside", the one rule of it: ASCII letters and the code page's own
// letter pairs (in UTF-8, the letters of Windows-1252's pairs) compare as
// their lower case.
std::string folded(std::string_view text, text_encoding encoding);
// Folded, with every run of blanks taken as one: two names with the same key
// are one player to a reader, and the club refuses the second.
std::string name_key(std::string_view text, text_encoding encoding);

enum class game_result { white_wins, black_wins, draw };
// The result a word reads as, if any: 1-0, 0-1, x-x, and also X-X, ½-½ and
// 1/2-1/2, with ½ in the encoding's bytes.
std::optional<game_result> result_of(std::string_view word, text_encoding encoding);
const char* result_text(game_result result);

// Whether a word reads as a rating: an optional sign and decimal digits.
bool is_number(std::string_view word);
// The value of such a word within the 32-bit range.
std::optional<int> rating_of(std::string_view word);

// What is wrong with a name, or nothing: not empty, no control byte, no
// blank at either end, not beginning with a number, no word that reads as
// a result.
std::optional<std::string> name_fault(std::string_view name, text_encoding encoding);

// The blank-separated words of a text, as views of it.
std::vector<std::string_view> words_of(std::string_view text);
std::string_view trimmed(std::string_view text);

// Text typed on a terminal (UTF-8) in the files' encoding; nothing where a
// letter has no place in it.
std::optional<std::string> from_utf8(std::string_view typed, text_encoding encoding);
// The files' text as UTF-8, for pages and spreadsheets.
std::string to_utf8(std::string_view text, text_encoding encoding);

}  // namespace kvalmark::club
