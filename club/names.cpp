/*
 * Converts names between UTF-8 and a single-byte code page, folds their case for comparing, and
 * recognises words, numbers, results and faulty names. encoding_of chooses one text_encoding for a
 * set of files, and the functions that depend on it take it as a parameter. Between encodings a
 * letter travels as a Unicode code point: next_utf8 and append_utf8 deal with the UTF-8 side,
 * byte_of and the letter table with the code page side. The only data kept between calls is the
 * constant Windows-1252 table.
 */
#include "names.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "club_files.hpp"
#include "ioerror.hpp"

namespace kvalmark::club {
namespace {

// Windows-1252's bytes 80 to 9F in Unicode; 0 where the code page has none.
constexpr std::array<char32_t, 32> windows_1252_high = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The lower case of the letters Windows-1252 pairs.
constexpr char32_t lower_letter(char32_t letter) {
  if (letter >= 'A' && letter <= 'Z') return letter + 0x20;
  // Capitals in this range lie 0x20 below their small letters, so 0xC4 gives 0xE4. 0xD7 is the
  // multiplication sign and has no case.
  if (letter >= 0xC0 && letter <= 0xDE && letter != 0xD7) return letter + 0x20;
  switch (letter) {
    case 0x0160: return 0x0161;
    case 0x0152: return 0x0153;
    case 0x017D: return 0x017E;
    case 0x0178: return 0x00FF;
    default: return letter;
  }
}

constexpr code_page_letters make_windows_1252() {
  code_page_letters page;
  for (unsigned byte = 0; byte < 256; ++byte) {
    // Outside 80 to 9F a Windows-1252 byte equals its code point.
    page.letter[byte] = byte >= 0x80 && byte < 0xA0 ? windows_1252_high[byte - 0x80] : byte;
  }
  // A second pass, because finding the byte of a small letter needs the whole letter table. Byte
  // 0x8A holds 0x0160, whose lower case 0x0161 is found at byte 0x9A. Bytes without another case
  // keep themselves.
  for (unsigned byte = 0; byte < 256; ++byte) {
    page.lower[byte] = static_cast<unsigned char>(byte);
    const char32_t lower = lower_letter(page.letter[byte]);
    for (unsigned other = 0; other < 256 && lower != page.letter[byte]; ++other) {
      if (page.letter[other] == lower) page.lower[byte] = static_cast<unsigned char>(other);
    }
  }
  return page;
}

// The byte of a letter in a single-byte code page.
std::optional<unsigned char> byte_of(char32_t letter, const code_page_letters& page) {
  // 0 in the table marks a byte without a letter, so letter 0 is answered here and the search
  // starts at 1; otherwise such a byte could never be told from a real match.
  if (letter == 0) return 0;
  for (unsigned byte = 1; byte < 256; ++byte) {
    if (page.letter[byte] == letter) return static_cast<unsigned char>(byte);
  }
  return std::nullopt;
}

// One letter of UTF-8 at `at`, moving past it; nothing where the bytes are
// no UTF-8.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& at) {
  // `at` must be inside the text. It moves only on success, so after a failure the caller decides
  // how to go on.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t letter = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    letter = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    letter = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    letter = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // Checked before the following bytes are read, so a letter cut off at the end of the text is
  // refused.
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    letter = (letter << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and letters past Unicode's end are no UTF-8.
  constexpr std::array<char32_t, 5> least = {0, 0, 0x80, 0x800, 0x10000};
  // `least` is indexed by the length: E0 80 80 would give 0, which is under the 0x800 a three-byte
  // letter must reach.
  if (letter < least[length] || letter > 0x10FFFF || (letter >= 0xD800 && letter <= 0xDFFF)) {
    return std::nullopt;
  }
  at += length;
  return letter;
}

void append_utf8(std::string& out, char32_t letter) {
  if (letter < 0x80) {
    out += static_cast<char>(letter);
  } else if (letter < 0x800) {
    out += static_cast<char>(0xC0 | (letter >> 6));
    out += static_cast<char>(0x80 | (letter & 0x3F));
  } else if (letter < 0x10000) {
    out += static_cast<char>(0xE0 | (letter >> 12));
    out += static_cast<char>(0x80 | ((letter >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (letter & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (letter >> 18));
    out += static_cast<char>(0x80 | ((letter >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((letter >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (letter & 0x3F));
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

constexpr code_page_letters windows_1252_letters = make_windows_1252();

bool is_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (!next_utf8(bytes, at)) return false;
  }
  return true;
}

text_encoding text_encoding::utf8() { return text_encoding(nullptr); }

text_encoding text_encoding::windows_1252() {
  // The table is a constant: the pointer owns nothing.
  return text_encoding(
      std::shared_ptr<const code_page_letters>(std::shared_ptr<void>(), &windows_1252_letters));
}

text_encoding encoding_of(fileops& ops, const std::vector<std::string_view>& files) {
#ifdef _WIN32
  (void)files;
  // On Windows the system's code page decides and the files' bytes play no part.
  std::uint32_t number = 0;
  auto letters = std::make_shared<code_page_letters>();
  if (const file_error error = ops.system_code_page(number, *letters)) {
    // A system that does not support the question falls back to plain ASCII: A to Z are folded,
    // and bytes from 0x80 on count as their own lower case. Any other error is thrown.
    if (error.code != iocode::not_supported) {
      throw club_error("the system's code page cannot be read (" + iomessage(error.code) + ")");
    }
    for (unsigned byte = 0; byte < 0x80; ++byte) {
      letters->letter[byte] = byte;
      letters->lower[byte] =
          static_cast<unsigned char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
    }
    for (unsigned byte = 0x80; byte < 256; ++byte)
      letters->lower[byte] = static_cast<unsigned char>(byte);
    return text_encoding(std::move(letters));
  }
  if (number == utf8_code_page) return text_encoding::utf8();
  return text_encoding(std::move(letters));
#else
  (void)ops;
  // One file that is not UTF-8 makes the whole set Windows-1252, so all of them are read the same
  // way. Pure ASCII, or no files, gives UTF-8.
  for (const auto file : files) {
    if (!is_utf8(file)) return text_encoding::windows_1252();
  }
  return text_encoding::utf8();
#endif
}

std::string folded(std::string_view text, text_encoding encoding) {
  std::string out;
  out.reserve(text.size());
  if (!encoding.is_utf8()) {
    const auto& lower = encoding.letters().lower;
    for (const char c : text) out += static_cast<char>(lower[static_cast<unsigned char>(c)]);
    return out;
  }
  // Only the pairs lower_letter knows are folded here; a capital outside them, such as Greek
  // 0x0391, keeps its case.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    if (const auto letter = next_utf8(text, at)) {
      append_utf8(out, lower_letter(*letter));
    } else {
      out += text[start];  // a stray byte is itself
      at = start + 1;
    }
  }
  return out;
}

// Blanks around the name vanish and runs between words become one space, so " Ann \t LEE " and
// "ann lee" share a key.
std::string name_key(std::string_view text, text_encoding encoding) {
  std::string key;
  for (const auto word : words_of(text)) {
    if (!key.empty()) key += ' ';
    key += folded(word, encoding);
  }
  return key;
}

std::optional<game_result> result_of(std::string_view word, text_encoding encoding) {
  std::string half = "\xC2\xBD";
  if (!encoding.is_utf8()) {
    // A code page may lack the half sign; `half` is then empty and that way of writing a draw is
    // not accepted.
    const auto byte = byte_of(0xBD, encoding.letters());
    half = byte ? std::string(1, static_cast<char>(*byte)) : std::string();
  }
  if (word == "1-0") return game_result::white_wins;
  if (word == "0-1") return game_result::black_wins;
  if (word == "x-x" || word == "X-X" || word == "1/2-1/2" ||
      (!half.empty() && word == half + "-" + half)) {
    return game_result::draw;
  }
  return std::nullopt;
}

// Each text is one that result_of takes back; a draw comes out as x-x however it was typed.
const char* result_text(game_result result) {
  switch (result) {
    case game_result::white_wins: return "1-0";
    case game_result::black_wins: return "0-1";
    case game_result::draw: return "x-x";
  }
  return "";
}

bool is_number(std::string_view word) {
  // One sign may lead, but it needs a digit after it: "+" alone is no number.
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  if (word.empty()) return false;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<int> rating_of(std::string_view word) {
  if (!is_number(word)) return std::nullopt;
  // from_chars accepts a minus but no plus. It also reports overflow, so 2147483648 gives nothing
  // although is_number accepts it.
  if (word[0] == '+') word.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<std::string> name_fault(std::string_view name, text_encoding encoding) {
  if (name.empty()) return "the name is empty";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // A tab is below 32, so it is reported here and never reaches the check for blanks.
    if (byte < 32 || byte == 127) return "the name holds a control character";
  }
  if (is_blank(name.front()) || is_blank(name.back())) {
    return "the name begins or ends with a blank";
  }
  const auto words = words_of(name);
  // There is a first word, since the name is not empty and does not begin with a blank.
  const auto first = words.front();
  // One leading digit is enough, so "3rd Man" is refused, and so is "-5x", while "-x" passes.
  // Later words may begin with digits.
  if (first[0] >= '0' && first[0] <= '9') return "the name begins with a number";
  if (first.size() > 1 && (first[0] == '+' || first[0] == '-') && first[1] >= '0' &&
      first[1] <= '9') {
    return "the name begins with a number";
  }
  // In a game's text the result stands between the two players, so a name holding such a word
  // would leave unclear where the first name ends.
  for (const auto word : words) {
    if (result_of(word, encoding)) return "the name holds the result \"" + std::string(word) + "\"";
  }
  return std::nullopt;
}

// The words are views into `text`, which must outlive them. Text of blanks alone gives no words.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_blank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

// The result is a view into the same text, empty where there are only blanks.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> from_utf8(std::string_view typed, text_encoding encoding) {
  if (encoding.is_utf8()) {
    if (!is_utf8(typed)) return std::nullopt;
    return std::string(typed);
  }
  std::string out;
  for (std::size_t at = 0; at < typed.size();) {
    const auto letter = next_utf8(typed, at);
    if (!letter) return std::nullopt;
    const auto byte = byte_of(*letter, encoding.letters());
    // One letter the code page lacks refuses the whole text, so a name is never stored with a
    // letter dropped or replaced.
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string to_utf8(std::string_view text, text_encoding encoding) {
  if (encoding.is_utf8()) return std::string(text);
  std::string out;
  for (const char c : text) {
    const char32_t letter = encoding.letters().letter[static_cast<unsigned char>(c)];
    // A byte without a letter becomes U+FFFD, the replacement character, so such text does not
    // convert back to the same bytes.
    append_utf8(out, letter != 0 ? letter : 0xFFFD);
  }
  return out;
}

}  // namespace kvalmark::club
