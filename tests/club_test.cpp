// The club's files, RATING.TXT written from them, and what a run makes of it.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "club_files.hpp"
#include "export.hpp"
#include "faulty_fileops.hpp"
#include "file_io.hpp"
#include "killing_fileops.hpp"
#include "new_period.hpp"
#include "rating_check.hpp"
#include "rating_file.hpp"
#include "test_support.hpp"
#ifdef _WIN32
#include <windows.h>

#include "windows_fileops.hpp"
#endif

namespace kvalmark::club {
namespace {

using testing::crlf_lines;
using testing::file_call;
using testing::file_exists;
using testing::read_file;
using testing::working_directory;
using testing::write_file;

const auto utf8 = text_encoding::utf8();
const auto cp1252 = text_encoding::windows_1252();

// Answers the text of the club_error that `body` throws, or "" where it returns. Comparing with ""
// thus checks for success. Another type of exception is not caught and fails the test.
std::string message_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const club_error& error) {
    return error.what();
  }
  return "";
}

// ---- the names rule -------------------------------------------------------

struct name_case {
  const char* name;
  const char* fault;  // empty: the name is taken
};

// The rule keeps lines readable one way only. In GAMES.TXT a leading number marks a player from
// outside the club, and the result divides white from black, so a name may have neither. "1-2" is
// no result and may stand in a name.
TEST(names, follow_the_rule) {
  const name_case cases[] = {
      {"Anna Berg", ""},
      {"Anna  Berg", ""},
      {"O'Neil-Smith Jr.", ""},
      {"", "the name is empty"},
      {"Anna\tBerg", "the name holds a control character"},
      {"Anna\x1A", "the name holds a control character"},
      {" Anna", "the name begins or ends with a blank"},
      {"Anna ", "the name begins or ends with a blank"},
      {"1850 Anna", "the name begins with a number"},
      {"-5 Anna", "the name begins with a number"},
      {"2nd Anna", "the name begins with a number"},
      {"Anna 1-0", "the name holds the result \"1-0\""},
      {"Anna X-X Berg", "the name holds the result \"X-X\""},
      {"Anna 1/2-1/2", "the name holds the result \"1/2-1/2\""},
      {"Anna 1-2", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_fault(c.name, utf8).value_or(""), c.fault) << c.name;
  }
}

// Two names are the same when their keys are equal. The table has pairs that no fixed distance
// between upper and lower case would get right: in Windows-1252 8A and 9A are 0x10 apart, not 0x20
// as A and a are, while D7 and F7 are 0x20 apart and yet no letters.
TEST(names, are_one_case_and_blanks_aside) {
  struct fold_case {
    const char* a;
    const char* b;
    text_encoding encoding;
    bool same;
  };
  const fold_case cases[] = {
      {"Anna Berg", "ANNA BERG", utf8, true},
      {"Anna Berg", "anna   berg", utf8, true},
      {"\xC3\x85sa \xC3\x96"
       "berg",
       "\xC3\xA5sa \xC3\xB6"
       "berg",
       utf8, true},  // Åsa Öberg
      {"\xC5\xA0"
       "ime",
       "\xC5\xA1"
       "ime",
       utf8, true},  // Šime
      {"\xC5sa \xD6"
       "berg",
       "\xE5sa \xF6"
       "berg",
       cp1252, true},  // in 1252
      {"\x8A"
       "ime",
       "\x9A"
       "ime",
       cp1252, true},
      {"\xD7", "\xF7", cp1252, false},  // × and ÷ are no letters
      {"Anna Berg", "Anna Bergh", utf8, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_key(c.a, c.encoding) == name_key(c.b, c.encoding), c.same) << c.a;
  }
}

// The conversion answers nothing where a character has no byte in the file's encoding, as Zh has
// none in Windows-1252. The names in the program stay in the file's own bytes.
TEST(names, typed_in_the_files_encoding) {
  EXPECT_EQ(from_utf8("\xC3\x85sa", cp1252).value_or("?"), "\xC5sa");
  EXPECT_EQ(from_utf8("\xE2\x82\xAC", cp1252).value_or("?"), "\x80");  // the euro sign
  EXPECT_FALSE(from_utf8("\xD0\x96", cp1252));                         // a Cyrillic letter
  EXPECT_EQ(from_utf8("\xD0\x96", utf8).value_or("?"), "\xD0\x96");
  EXPECT_EQ(to_utf8("\xC5sa", cp1252), "\xC3\x85sa");
#ifndef _WIN32
  // Names that are valid UTF-8 throughout are taken as UTF-8. C5 begins a two-byte character there
  // and must be followed by a byte from 80 to BF; 's' is 73, so the second list is taken as
  // Windows-1252.
  EXPECT_EQ(encoding_of(system_fileops(), {"plain", "\xC3\x85sa"}), utf8);
  EXPECT_EQ(encoding_of(system_fileops(), {"plain", "\xC5sa"}), cp1252);
#endif
}

// Case aside and the decoding come from the code page's own letters: here
// Windows-1250's, where A3 and B3 are a pair (Ł, ł) and BD is no half.
TEST(names, follow_the_code_pages_own_letters) {
  // A copy of the library's Windows-1252 table with just four entries changed, so what differs
  // below comes from those entries.
  auto letters = std::make_shared<code_page_letters>(windows_1252_letters);
  letters->letter[0xA3] = 0x0141;
  letters->letter[0xB3] = 0x0142;
  letters->lower[0xA3] = 0xB3;
  letters->letter[0xBD] = 0x02DD;
  const text_encoding cp1250(letters);
  EXPECT_EQ(name_key("\xA3ukasz  NOWAK", cp1250), name_key("\xB3ukasz nowak", cp1250));
  // The same two bytes are a pound sign and a superscript three in Windows-1252, hence two
  // different names there.
  EXPECT_NE(name_key("\xA3ukasz", cp1252), name_key("\xB3ukasz", cp1252));  // £ and ³
  EXPECT_EQ(to_utf8("\xA3ukasz", cp1250), "\xC5\x81ukasz");
  EXPECT_EQ(from_utf8("\xC5\x82ukasz", cp1250).value_or("?"), "\xB3ukasz");
  // The half sign has lost its byte: the slot BD that held it has another character now. For the
  // same reason BD-BD is a draw in Windows-1252 and no result here.
  EXPECT_FALSE(from_utf8("\xC2\xBD", cp1250));
  EXPECT_FALSE(result_of("\xBD-\xBD", cp1250));
  EXPECT_EQ(result_of("\xBD-\xBD", cp1252), game_result::draw);
  EXPECT_EQ(result_of("1/2-1/2", cp1250), game_result::draw);
}

// Windows-1252's pairs as the library knows them: its letters beyond Latin-1
// too, and no pair for what is no letter or has no upper case in it.
TEST(names, know_windows_1252s_pairs) {
  const struct {
    unsigned char byte, lower;
  } pairs[] = {{'A', 'a'},   {'z', 'z'},   {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E},
               {0x9F, 0xFF}, {0xC0, 0xE0}, {0xDE, 0xFE}, {0xD7, 0xD7}, {0xDF, 0xDF},
               {0xB5, 0xB5}, {0x81, 0x81}, {0xE5, 0xE5}};
  // A byte without a lower case of its own maps to itself. That covers signs such as D7, letters
  // that are lower case already such as E5, and DF and B5, whose upper case the code page does not
  // have.
  for (const auto& p : pairs) {
    EXPECT_EQ(windows_1252_letters.lower[p.byte], p.lower) << int{p.byte};
  }
  EXPECT_EQ(windows_1252_letters.letter[0x80], U'\u20AC');
  // Zero marks a byte that stands for no character.
  EXPECT_EQ(windows_1252_letters.letter[0x81], U'\0');
}

#ifdef _WIN32
// The system's own tables, for code pages other than the one Wine runs in.
TEST(names, come_from_the_systems_code_page) {
  code_page_letters cp1250, cp1251, system_1252;
  ASSERT_TRUE(letters_of_code_page(1250, cp1250));
  EXPECT_EQ(cp1250.letter[0xA3], U'\u0141');  // Ł
  EXPECT_EQ(cp1250.lower[0xA3], 0xB3);
  EXPECT_EQ(cp1250.lower[0x8A], 0x9A);  // Š
  EXPECT_EQ(cp1250.lower[0xC6], 0xE6);  // Ć
  EXPECT_EQ(cp1250.lower[0xBD], 0xBD);  // ˝, no letter
  ASSERT_TRUE(letters_of_code_page(1251, cp1251));
  EXPECT_EQ(cp1251.letter[0xC6], U'\u0416');  // Ж
  EXPECT_EQ(cp1251.lower[0xC6], 0xE6);
  EXPECT_EQ(cp1251.lower[0xA8], 0xB8);  // Ё
  EXPECT_EQ(cp1251.lower[0x80], 0x90);  // Ђ
  // The system's Windows-1252 pairs are the library's own.
  ASSERT_TRUE(letters_of_code_page(1252, system_1252));
  EXPECT_EQ(system_1252.lower, windows_1252_letters.lower);
  // Only bytes that the library gives a character are compared. For the others its table has 0,
  // and what the system makes of them is left open.
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (windows_1252_letters.letter[byte] != 0) {
      EXPECT_EQ(system_1252.letter[byte], windows_1252_letters.letter[byte]) << byte;
    }
  }
  // No single-byte table for UTF-8 or a code page of two-byte letters.
  EXPECT_FALSE(letters_of_code_page(utf8_code_page, cp1250));
  EXPECT_FALSE(letters_of_code_page(932, cp1250));
  // Files are in the ANSI code page, whatever their bytes.
  std::uint32_t number = 0;
  code_page_letters ansi;
  // A file_error counts as true when it carries an error, so the call is expected to succeed here.
  ASSERT_FALSE(system_fileops().system_code_page(number, ansi));
  EXPECT_EQ(number, ::GetACP());
  // The bytes are valid UTF-8 and still do not sway the choice on Windows. The expected encoding
  // holds a table of its own, so the two cannot be equal by sharing a pointer.
  EXPECT_EQ(encoding_of(system_fileops(), {"plain", "\xC3\x85sa"}),
            text_encoding(std::make_shared<code_page_letters>(ansi)));
}
#endif

// ---- reading the two files ------------------------------------------------

const std::vector<member> three = {{1850, "Anna Berg"}, {1900, "Erik Dahl"}, {-5, "Olof Nyman"}};

// The three lines end in CR LF, in a lone LF and in a lone CR. A tab may part the rating from the
// name, and blanks around the entry are dropped, so the result is the same list as `three`.
TEST(club_file, reads_any_line_end_and_skips_blank_lines) {
  const auto members =
      parse_club("1850 Anna Berg\r\n\r\n  1900\tErik Dahl  \n-5 Olof Nyman\r", utf8);
  EXPECT_EQ(members, three);
}

TEST(club_file, refuses_bad_lines_naming_them) {
  struct bad_case {
    const char* bytes;
    const char* message;
  };
  const bad_case cases[] = {
      {"1850 Anna\r\nAnna Berg\r\n",
       "CLUB.TXT:2: the line does not begin with a rating (a whole number from -2147483648 to "
       "2147483647)."},
      {"2147483648 Anna\r\n",
       "CLUB.TXT:1: the line does not begin with a rating (a whole number from -2147483648 to "
       "2147483647)."},
      {"1850\r\n", "CLUB.TXT:1: the name is empty."},
      {"1850 Anna 0-1\r\n", "CLUB.TXT:1: the name holds the result \"0-1\"."},
      {"1850 Anna Berg\r\n\r\n1700 ANNA  BERG\r\n",
       "CLUB.TXT:3: \"ANNA  BERG\" is, case and blanks aside, the name on line 1 already."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of([&] { parse_club(c.bytes, utf8); }), c.message) << c.bytes;
  }
}

// A side is the member's index in the list with no rating or name of its own, or no index and the
// rating and name as written. In `three` Anna is 0, Erik 1 and Olof 2. The date is kept as text
// and is empty where the line has none.
TEST(games_file, reads_each_form_of_a_game) {
  struct game_case {
    const char* line;
    game expected;
  };
  const game_case cases[] = {
      {"Anna Berg 1-0 Erik Dahl", {"", {0, 0, ""}, game_result::white_wins, {1, 0, ""}}},
      {"2026-03-01 anna berg 0-1 ERIK DAHL",
       {"2026-03-01", {0, 0, ""}, game_result::black_wins, {1, 0, ""}}},
      {"Erik Dahl x-x Olof Nyman", {"", {1, 0, ""}, game_result::draw, {2, 0, ""}}},
      {"Erik Dahl X-X Olof Nyman", {"", {1, 0, ""}, game_result::draw, {2, 0, ""}}},
      {"Erik Dahl 1/2-1/2 Olof Nyman", {"", {1, 0, ""}, game_result::draw, {2, 0, ""}}},
      {"Erik Dahl \xC2\xBD-\xC2\xBD Olof Nyman", {"", {1, 0, ""}, game_result::draw, {2, 0, ""}}},
      {"Anna Berg 1-0 2105 Jan Gast",
       {"", {0, 0, ""}, game_result::white_wins, {std::nullopt, 2105, "Jan Gast"}}},
      {"-20 Jan Gast 0-1 Anna Berg",
       {"", {std::nullopt, -20, "Jan Gast"}, game_result::black_wins, {0, 0, ""}}},
  };
  for (const auto& c : cases) {
    const auto games = parse_games(c.line, three, utf8);
    ASSERT_EQ(games.size(), 1u) << c.line;
    EXPECT_EQ(games[0], c.expected) << c.line;
  }
  // In Windows-1252 the half sign is the single byte BD, so the draw has to be recognised in the
  // file's encoding and not only as UTF-8.
  EXPECT_EQ(parse_games("Erik Dahl \xBD-\xBD Olof Nyman", three, cp1252)[0].result,
            game_result::draw);
}

// The file wants a member's whole name: "Anna" is refused although only one member begins so,
// unlike on the command line. A member written with a rating is refused as well, since his rating
// is the one in CLUB.TXT.
TEST(games_file, refuses_bad_lines_naming_them) {
  struct bad_case {
    const char* bytes;
    const char* message;
  };
  const bad_case cases[] = {
      {"Anna Berg 1-0 Erik Dahl\r\nAnna Berg 1:0 Erik Dahl\r\n",
       "GAMES.TXT:2: no result (1-0, 0-1 or x-x)."},
      {"2026-02-30 Anna Berg 1-0 Erik Dahl",
       "GAMES.TXT:1: \"2026-02-30\" is no date (YYYY-MM-DD)."},
      {"1-0 Erik Dahl", "GAMES.TXT:1: the white player is missing."},
      {"Anna Berg x-x", "GAMES.TXT:1: the black player is missing."},
      {"Anna 1-0 Erik Dahl",
       "GAMES.TXT:1: \"Anna\" is not a member of the club (CLUB.TXT); a player from outside it is "
       "written as his rating and name."},
      {"2000 Jan Gast 1-0 2100 Per Gast",
       "GAMES.TXT:1: a game has at most one player from outside the club."},
      {"Anna Berg 1-0 anna berg", "GAMES.TXT:1: \"Anna Berg\" cannot play himself."},
      {"Anna Berg 1-0 1900 Erik Dahl",
       "GAMES.TXT:1: \"Erik Dahl\" is a member; a member is written without a rating."},
      {"Anna Berg 1-0 9999999999 Jan Gast", "GAMES.TXT:1: the rating 9999999999 is out of range."},
      {"Anna Berg 1-0 2100", "GAMES.TXT:1: no name after the rating 2100."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of([&] { parse_games(c.bytes, three, utf8); }), c.message) << c.bytes;
  }
}

// What is written is the plain form and not what was typed: the member's name as CLUB.TXT spells
// it, the draw as x-x, the line ended by CR LF. Reading it back must give the same games, and
// likewise for the club's list.
TEST(games_file, writes_what_it_reads) {
  club_data club{utf8, three,
                 parse_games("2026-03-01 anna berg 1/2-1/2 2105 Jan Gast\n", three, utf8), true};
  EXPECT_EQ(games_text(club), "2026-03-01 Anna Berg x-x 2105 Jan Gast\r\n");
  EXPECT_EQ(parse_games(games_text(club), three, utf8), club.games);
  EXPECT_EQ(parse_club(club_text(three), utf8), three);
}

// Each typed word must begin the word at the same place in the name. "ann b" fits both Anna Berg
// and Anna Bergman, while "and b" fits Anders Berg alone. No match answers nothing, and several
// matches throw a club_error that asks which one is meant.
TEST(command_line_names, match_by_the_beginnings_of_their_words) {
  const std::vector<member> members = {
      {1, "Anna Berg"}, {2, "Anna Bergman"}, {3, "Erik Dahl"}, {4, "Anders Berg"}};
  const prefix_matcher match(members, utf8);
  struct match_case {
    const char* typed;
    std::optional<std::size_t> found;
    bool ambiguous;
  };
  const match_case cases[] = {
      {"anna berg", 0, false},  // the whole name wins over Anna Bergman's beginning
      {"Anna Bergm", 1, false},
      {"e", 2, false},
      {"e d", 2, false},
      {"ann b", std::nullopt, true},
      {"an", std::nullopt, true},
      {"and b", 3, false},
      {"dahl", std::nullopt, false},  // words in order, from the first
      {"erik dahl jr", std::nullopt, false},
  };
  for (const auto& c : cases) {
    if (c.ambiguous) {
      EXPECT_NE(message_of([&] { match.find(c.typed); }).find("may be any of"), std::string::npos)
          << c.typed;
    } else {
      EXPECT_EQ(match.find(c.typed), c.found) << c.typed;
    }
  }
}

// ---- RATING.TXT from the club ---------------------------------------------

// The calculation's result for these RATING.TXT bytes.
std::string result_of_run(std::string_view rating) { return run_in_memory(rating); }

TEST(rating_text, mirrors_each_result_for_black) {
  struct mirror_case {
    const char* result;
    const char* white_line;
    const char* black_line;
  };
  const mirror_case cases[] = {
      {"1-0", "1 1900 Erik Dahl", "0 1850 Anna Berg"},
      {"0-1", "0 1900 Erik Dahl", "1 1850 Anna Berg"},
      {"x-x", "x 1900 Erik Dahl", "x 1850 Anna Berg"},
  };
  for (const auto& c : cases) {
    // Anna and Erik alone, so that the expected text is no more than their two records.
    const std::vector<member> two(three.begin(), three.begin() + 2);
    const club_data club{
        utf8, two, parse_games(std::string("Anna Berg ") + c.result + " Erik Dahl", two, utf8),
        true};
    EXPECT_EQ(rating_text(club), crlf_lines({"Anna Berg", "1850", c.white_line, "#", "Erik Dahl",
                                             "1900", c.black_line, "#"}))
        << c.result;
  }
}

// A name of n bytes.
std::string name_of(std::size_t n, char letter) {
  // "Player " is 7 bytes, and the letter fills the rest up to n; an n below 7 would cut the word
  // itself.
  std::string name = "Player ";
  name.resize(n, letter);
  return name;
}

// The same club entered once and written by hand, game by game twice.
TEST(rating_text, runs_as_the_same_file_made_by_hand) {
  // Lengths on both sides of 29 bytes and at it, the width to which the result pads a short name,
  // so that the comparison of the two runs takes in long names too.
  const std::string a = name_of(28, 'a');
  const std::string b = name_of(29, 'b');
  const std::string c = name_of(33, 'c');
  const std::vector<member> members = {{1850, a}, {-40, b}, {2210, c}, {0, "Olof Nyman"}};
  // Five games that cover a dated one, a player from outside as black and as white, and a negative
  // rating. The date has no place in RATING.TXT, and an outside player gets no record there.
  const club_data club{utf8, members,
                       parse_games(a + " 1-0 " + b + "\n2026-01-02 " + c + " x-x " + a + "\n" + b +
                                       " 0-1 2105 Jan Gast\n" + "-7 Per Gast 0-1 " + c + "\n" + b +
                                       " 1-0 " + c + "\n",
                                   members, utf8),
                       true};
  // A member's games stand in the order of GAMES.TXT, seen from his side: b's win over c is "1
  // 2210" in b's record and "0 -40" in c's. Olof has played none and still gets his name, rating
  // and "#".
  const std::string by_hand = crlf_lines({
      a,
      "1850",
      "1 -40 " + b,
      "x 2210 " + c,
      "#",  //
      b,
      "-40",
      "0 1850 " + a,
      "0 2105 Jan Gast",
      "1 2210 " + c,
      "#",  //
      c,
      "2210",
      "x 1850 " + a,
      "1 -7 Per Gast",
      "0 -40 " + b,
      "#",  //
      "Olof Nyman",
      "0",
      "#",
  });
  EXPECT_EQ(rating_text(club), by_hand);
  EXPECT_EQ(result_of_run(rating_text(club)), result_of_run(by_hand));
  // The writer's own form is known as such, and gives the club back.
  const auto again = club_of_writers_form(by_hand, utf8);
  ASSERT_TRUE(again);
  // Compared as text, not as a club: the date given above cannot come back from RATING.TXT.
  EXPECT_EQ(rating_text(*again), by_hand);
}

// As many members as a run reads, checked against a text built without the writer.
TEST(rating_text, runs_for_a_hundred_thousand_members) {
  club_data club{utf8, {}, {}, true};
  std::string by_hand;
  for (int i = 0; i < 100000; ++i) {
    // Ratings run from 1000 to 2499, so both players below 2200 and those from 2200 up, whose
    // changes are halved, take part.
    club.members.push_back({1000 + i % 1500, "Player " + std::to_string(i)});
  }
  for (std::size_t i = 0; i + 1 < club.members.size(); i += 2) {
    club.games.push_back({"", {i, 0, ""}, game_result::white_wins, {i + 1, 0, ""}});
  }
  for (std::size_t i = 0; i < club.members.size(); ++i) {
    const auto& m = club.members[i];
    // `i ^ 1` is the other one of a pair: 0 and 1, 2 and 3 and so on. The even one had white and
    // won, so his line begins with "1 " and the odd one's with "0 ".
    const auto& other = club.members[i ^ 1];
    by_hand += m.name + "\r\n" + std::to_string(m.rating) + "\r\n" + (i % 2 ? "0 " : "1 ") +
               std::to_string(other.rating) + " " + other.name + "\r\n#\r\n";
  }
  EXPECT_EQ(rating_text(club), by_hand);
  EXPECT_EQ(result_of_run(rating_text(club)), result_of_run(by_hand));
}

// Each text is a small step away from the writer's own: a missing mirror, a rating or result that
// does not agree, a second blank, an empty line at the end, a missing last line end, LF alone.
// Taking one for the writer's would let it be replaced without a backup.
TEST(writers_form, is_not_a_hand_made_file) {
  const char* hand_made[] = {
      "Anna Berg\r\n1850\r\n1 1900 Erik Dahl\r\n#\r\nErik Dahl\r\n1900\r\n#\r\n",  // not mirrored
      "Anna Berg\r\n1850\r\n1 1901 Erik Dahl\r\n#\r\nErik Dahl\r\n1900\r\n0 1850 Anna "
      "Berg\r\n#\r\n",
      "Anna Berg\r\n1850\r\n1 1900 Erik Dahl\r\n#\r\nErik Dahl\r\n1900\r\n1 1850 Anna "
      "Berg\r\n#\r\n",
      "Anna Berg\r\n1850\r\n1 1900  Erik Dahl\r\n#\r\nErik Dahl\r\n1900\r\n0 1850 Anna "
      "Berg\r\n#\r\n",
      "Anna Berg\r\n1850\r\n#\r\n\r\n",
      "Anna Berg\r\n1850\r\n#",
      "Anna Berg\n1850\n#\n",
  };
  for (const char* bytes : hand_made) EXPECT_FALSE(club_of_writers_form(bytes, utf8)) << bytes;
}

// ---- writing RATING.TXT in the working directory ----------------------------

class rating_writer : public ::testing::Test {
 protected:
  working_directory dir;
  const club_data club{utf8, three, parse_games("Anna Berg 1-0 Erik Dahl\n", three, utf8), true};
  // The empty line and the missing record of Erik Dahl keep this from being taken for the writer's
  // own form.
  const std::string hand_made = crlf_lines({"Anna Berg", "1850", "", "1 1900 Erik Dahl", "#"});
  write_outcome write() { return write_rating_file(system_fileops(), club); }
};

TEST_F(rating_writer, writes_the_file_whole_and_leaves_nothing_beside) {
  const auto outcome = write();
  EXPECT_FALSE(outcome.backed_up);
  EXPECT_EQ(read_file("RATING.TXT"), rating_text(club));
  EXPECT_FALSE(file_exists("RATING.TXT.new"));
  EXPECT_FALSE(file_exists("RATING.BAK"));
  // The second call finds the same bytes in place and says so.
  EXPECT_TRUE(write().unchanged);
}

// Whether a backup is made depends on the form of the file being replaced. The second write meets
// the first one's output, so it leaves RATING.BAK with the hand-made text.
TEST_F(rating_writer, keeps_a_hand_made_file_as_the_backup) {
  write_file("RATING.TXT", hand_made);
  EXPECT_TRUE(write().backed_up);
  EXPECT_EQ(read_file("RATING.BAK"), hand_made);
  // A file of the writer's own is replaced without a backup of it.
  const club_data fewer{utf8, three, {}, true};
  EXPECT_FALSE(write_rating_file(system_fileops(), fewer).backed_up);
  EXPECT_EQ(read_file("RATING.BAK"), hand_made);
  EXPECT_EQ(read_file("RATING.TXT"), rating_text(fewer));
}

// With two hand-made files and one place to keep one, going on would lose one of them. The writer
// stops before either is touched.
TEST_F(rating_writer, never_overwrites_a_hand_made_backup) {
  write_file("RATING.BAK", "an older hand-made file\r\n");
  write_file("RATING.TXT", hand_made);
  EXPECT_EQ(message_of([&] { write(); }),
            "RATING.BAK: it keeps a hand-made RATING.TXT and is never overwritten; move it away, "
            "and RATING.TXT, which is hand-made too, will be kept in its place.");
  EXPECT_EQ(read_file("RATING.BAK"), "an older hand-made file\r\n");
  EXPECT_EQ(read_file("RATING.TXT"), hand_made);
}

#ifndef _WIN32
// The new file takes its place by a rename, which would put a plain file where the link stood and
// asks for no write permission on the file replaced. Both cases therefore have to be refused by
// looking at what is there first.
TEST_F(rating_writer, refuses_a_link_or_a_read_only_file) {
  write_file("elsewhere.txt", hand_made);
  ASSERT_EQ(::symlink("elsewhere.txt", "RATING.TXT"), 0);
  EXPECT_EQ(message_of([&] { write(); }), "RATING.TXT: File access denied.");
  ASSERT_EQ(::unlink("RATING.TXT"), 0);
  write_file("RATING.TXT", hand_made);
  ASSERT_EQ(::chmod("RATING.TXT", 0444), 0);
  EXPECT_EQ(message_of([&] { write(); }), "RATING.TXT: File access denied.");
  EXPECT_EQ(read_file("RATING.TXT"), hand_made);
  EXPECT_FALSE(file_exists("RATING.BAK"));
}

TEST_F(rating_writer, refuses_a_file_a_run_holds) {
  write_file("RATING.TXT", hand_made);
  // A run reads under a shared lock.
  const int run = ::open("RATING.TXT", O_RDONLY);
  // flock ties a lock to the opened file and not to the process, so this lock stands in the
  // writer's way although the same process holds it.
  ASSERT_EQ(::flock(run, LOCK_SH), 0);
  EXPECT_EQ(message_of([&] { write(); }), "RATING.TXT: I/O error 32 (the file is in use).");
  ::close(run);
  EXPECT_EQ(read_file("RATING.TXT"), hand_made);
}

#endif

// The opposite side of the lock: while the writer holds the old file, a run's open fails with 32,
// so the run cannot read a list that is about to be replaced.
TEST_F(rating_writer, holds_runs_off_the_old_file_while_it_writes) {
  write_file("RATING.TXT", hand_made);
  file_handle held = no_file;
  ASSERT_FALSE(system_fileops().hold("RATING.TXT", held));
  // What a run does first: open the file to read it.
  file_handle run = no_file;
  EXPECT_EQ(system_fileops().open_read("RATING.TXT", run).code, 32);
  system_fileops().close(held);
}

TEST_F(rating_writer, refuses_more_players_than_a_run_reads) {
  club_data big{utf8, {}, {}, true};
  // The bound is included, which makes 100001 players, one more than a run takes.
  for (int i = 0; i <= 100000; ++i) big.members.push_back({1500, "P" + std::to_string(i)});
  EXPECT_EQ(message_of([&] { write_rating_file(system_fileops(), big); }),
            "CLUB.TXT: the club has 100001 players, and a run reads at most 100000.");
  EXPECT_FALSE(file_exists("RATING.TXT"));
}

TEST_F(rating_writer, refuses_what_a_run_would_read_otherwise) {
  // A rating the run cannot add the change to: the run fails with 106.
  const std::vector<member> edge = {{2147483647, "Anna Berg"}, {2147483647, "Erik Dahl"}};
  const club_data overflowing{utf8, edge, parse_games("Anna Berg 1-0 Erik Dahl", edge, utf8), true};
  EXPECT_EQ(message_of([&] { write_rating_file(system_fileops(), overflowing); }),
            "RATING.TXT:4: Invalid numeric input.");
  EXPECT_FALSE(file_exists("RATING.TXT"));
  EXPECT_FALSE(file_exists("RATING.TXT.new"));
}

TEST_F(rating_writer, loads_the_club_from_the_working_directory) {
  // Without CLUB.TXT there is no club, which is an empty answer and not an error.
  EXPECT_FALSE(load_club(system_fileops()));
  // The byte C5 followed by 's' is not valid UTF-8, so outside Windows the names are taken as
  // Windows-1252. In that encoding E5SA in GAMES.TXT is the same name, case aside.
  write_file("CLUB.TXT", "1850 \xC5sa\r\n1900 Erik Dahl\r\n");
  write_file("GAMES.TXT", "\xE5SA 1-0 erik dahl\r\n");
  const auto loaded = load_club(system_fileops());
  ASSERT_TRUE(loaded);
#ifdef _WIN32
  EXPECT_EQ(loaded->encoding, encoding_of(system_fileops(), {}));  // the ANSI code page
#else
  EXPECT_EQ(loaded->encoding, cp1252);
#endif
  EXPECT_EQ(loaded->games.size(), 1u);
  // "erik" is only the beginning of a member's name, and the file wants the whole. The reader's
  // message comes through the loading unchanged, with the file and the line.
  write_file("GAMES.TXT", "\xE5SA 1-0 erik\r\n");
  EXPECT_NE(message_of([&] { load_club(system_fileops()); }).find("GAMES.TXT:1: "),
            std::string::npos);
}

}  // namespace
}  // namespace kvalmark::club

namespace kvalmark::club {
namespace {

// ---- checking a hand-made RATING.TXT ----------------------------------------

using kind = finding::kind;

struct check_case {
  const char* what;
  std::vector<std::string_view> lines;
  // The kind and line of each finding, in the order they are reported.
  std::vector<std::pair<kind, std::int64_t>> found;
  const char* first_text;  // of the first finding
};

// A fault is expected once and in one kind: an opponent with a wrong rating is still found by his
// name, so his game is not also called unmirrored. Where a name could begin in two ways, the
// longest member's name that fits is taken, so "Erik Dahl" is not read as "Erik" with text after
// it.
TEST(check, finds_each_fault_of_a_hand_made_file) {
  const check_case cases[] = {
      {"mirrored games",
       {"Anna Berg", "1850", "1 1900 Erik Dahl", "x 1900 erik dahl club match", "#", "Erik Dahl",
        "1900", "x 1850 Anna Berg", "0 1850 Anna Berg", "#"},
       {},
       ""},
      {"a win without the loss",
       {"Anna Berg", "1850", "1 1900 Erik Dahl", "#", "Erik Dahl", "1900", "#"},
       {{kind::not_mirrored, 3}},
       "\"Erik Dahl\"'s record (lines 5 to 7) has no loss against \"Anna Berg\" to match this win"},
      {"both claim the win",
       {"Anna Berg", "1850", "1 1900 Erik Dahl", "#", "Erik Dahl", "1900", "1 1850 Anna Berg", "#"},
       {{kind::both_claim_the_win, 3}},
       "\"Anna Berg\" and \"Erik Dahl\" both claim the win (line 7)"},
      {"a wrong rating",
       {"Anna Berg", "1850", "1 1901 Erik Dahl", "#", "Erik Dahl", "1900", "0 1850 Anna Berg", "#"},
       {{kind::wrong_rating, 3}},
       "the opponent's rating 1901 is not \"Erik Dahl\"'s present rating 1900 (line 6)"},
      {"an unknown opponent",
       {"Anna Berg", "1850", "1 2105 Jan Gast", "#"},
       {{kind::unknown_opponent, 3}},
       "no member is named \"Jan Gast\"; import keeps him as a player from outside the club"},
      {"an opponent by his rating alone",
       {"Anna Berg", "1850", "1 1900", "#", "Erik Dahl", "1900", "0 1850 Anna Berg", "#"},
       {{kind::guessed_opponent, 3}},
       "the opponent without a name is taken to be \"Erik Dahl\", the only member rated 1900: a "
       "guess; write his name after the rating"},
      {"an ambiguous opponent",
       {"Anna Berg", "1850", "1 1900", "#", "Erik Dahl", "1900", "#", "Per Strand", "1900", "#"},
       {{kind::ambiguous_opponent, 3}},
       "the opponent may be any of the members rated 1900: \"Erik Dahl\" (line 5), \"Per Strand\" "
       "(line 8); write his name after the rating"},
      {"a game against oneself",
       {"Anna Berg", "1850", "x 1850 Anna Berg", "#"},
       {{kind::against_oneself, 3}},
       "\"Anna Berg\" plays himself"},
      {"a name twice",
       {"Anna Berg", "1850", "#", "ANNA BERG", "1700", "#"},
       {{kind::name_twice, 4}},
       "\"ANNA BERG\" is, case and blanks aside, the name on line 1 too"},
      {"a byte-order mark",
       {"\xEF\xBB\xBF"
        "Anna Berg",
        "1850", "#"},
       {{kind::read_otherwise, 1}},
       "a byte-order mark (EF BB BF) became part of the first name"},
      {"text after the hash",
       {"Anna Berg", "1850", "# Erik Dahl", "1900", "#"},
       {{kind::read_otherwise, 3}},
       "text after \"#\" on this line became the next player's name"},
      {"a rating on the next line",
       {"Anna Berg", "1850", "1", "1900 Erik Dahl", "#", "Erik Dahl", "1900", "0 1850 Anna Berg",
        "#"},
       {{kind::read_otherwise, 3}},
       "game line without an opponent rating; the first word of line 4 was read as the opponent's "
       "rating"},
      {"data after a Ctrl-Z",
       {"Anna Berg", "1850", "#",
        "\x1A"
        "Erik Dahl",
        "1900", "#"},
       {{kind::read_otherwise, 4}},
       "data after the Ctrl-Z on this line was ignored"},
      {"the longest name wins",
       {"Erik", "1850", "1 1900 Erik Dahl", "#", "Erik Dahl", "1900", "0 1850 Erik", "#"},
       {},
       ""},
  };
  for (const auto& c : cases) {
    std::string bytes;
    for (const auto line : c.lines) bytes += std::string(line) + "\r\n";
    const auto outcome = check_rating_file(bytes, utf8);
    std::vector<std::pair<kind, std::int64_t>> found;
    for (const auto& f : outcome.findings) found.emplace_back(f.what, f.line);
    EXPECT_EQ(found, c.found) << c.what;
    // The kinds and lines are compared above; a case without findings has no text to look at.
    if (!outcome.findings.empty()) {
      EXPECT_EQ(outcome.findings[0].text, c.first_text) << c.what;
    }
  }
}

// Where the run itself would fail there is nothing to list. The check throws the error a run gives
// at the same line; here the rating has letters o for zeros.
TEST(check, fails_as_the_run_fails) {
  EXPECT_EQ(message_of([] { check_rating_file("Anna Berg\r\n1850\r\n1 19oo\r\n#\r\n", utf8); }),
            "RATING.TXT:3: Invalid numeric input.");
}

class import_test : public ::testing::Test {
 protected:
  working_directory dir;
  check_outcome checked;
  // Answers "" after a successful import, otherwise the refusal. What the check found is left in
  // `checked`.
  std::string import() {
    return message_of([&] { import_rating_file(system_fileops(), checked); });
  }
};

// The two records of one game become a single line in GAMES.TXT. The rating file does not say who
// had white, so the player whose record comes first is given it: Erik's loss becomes "Erik Dahl
// 0-1 Anna Berg", and Anna's mirrored win adds no second game.
TEST_F(import_test, keeps_the_files_order_and_an_unknown_opponent_as_outside) {
  const std::string hand_made =
      crlf_lines({"Erik Dahl", "1900", "0 1850 Anna Berg", "x 2105 Jan Gast", "#", "Anna Berg",
                  "1850", "1 1900 Erik Dahl", "#"});
  write_file("RATING.TXT", hand_made);
  EXPECT_EQ(import(), "");
  EXPECT_EQ(read_file("CLUB.TXT"), "1900 Erik Dahl\r\n1850 Anna Berg\r\n");
  EXPECT_EQ(read_file("GAMES.TXT"), "Erik Dahl 0-1 Anna Berg\r\nErik Dahl x-x 2105 Jan Gast\r\n");
  EXPECT_EQ(read_file("RATING.TXT"), hand_made);
  // Written again, the same bytes: no backup is needed.
  const auto club = load_club(system_fileops());
  ASSERT_TRUE(club);
  // Byte for byte the hand-made text, which holds only because the order of the players and of
  // their games came through the import unchanged.
  EXPECT_EQ(rating_text(*club), hand_made);
}

// Import makes both files or neither. An empty CLUB.TXT or GAMES.TXT stops it just as a full one
// does, since the files put there have no bytes.
TEST_F(import_test, refuses_while_a_finding_remains_or_the_files_exist) {
  struct refusal_case {
    const char* what;
    std::string rating;
    const char* existing;
    const char* message;
  };
  const refusal_case cases[] = {
      {"a finding",
       crlf_lines({"Anna Berg", "1850", "1 1900 Erik Dahl", "#", "Erik Dahl", "1900", "#"}),
       nullptr, "RATING.TXT: the check finds what must be mended first; nothing is written."},
      {"CLUB.TXT there", crlf_lines({"Anna Berg", "1850", "#"}), "CLUB.TXT",
       "CLUB.TXT: it exists already, and import makes it anew; move it away first."},
      {"GAMES.TXT there", crlf_lines({"Anna Berg", "1850", "#"}), "GAMES.TXT",
       "GAMES.TXT: it exists already, and import makes it anew; move it away first."},
      {"a run that fails", crlf_lines({"Anna Berg", "1850", "x 18z0 Erik", "#"}), nullptr,
       "RATING.TXT:3: Invalid numeric input."},
      {"a line the run reads otherwise",
       crlf_lines({"Anna Berg", "1850", "# Erik Dahl", "1900", "#"}), nullptr,
       "RATING.TXT: the check finds what must be mended first; nothing is written."},
  };
  for (const auto& c : cases) {
    const working_directory fresh;
    write_file("RATING.TXT", c.rating);
    if (c.existing) write_file(c.existing, "");
    // Only the beginning is compared, as far as the expected text goes, so a message may say more
    // after it.
    EXPECT_EQ(import().substr(0, std::strlen(c.message)), c.message) << c.what;
    // After a refusal CLUB.TXT is there only if the case put it there itself.
    EXPECT_EQ(file_exists("CLUB.TXT"), c.existing && c.existing == std::string_view("CLUB.TXT"))
        << c.what;
  }
  // The cases wrote in directories of their own. Once those are gone the fixture's directory is
  // the working one again, and nothing has been left in it.
  EXPECT_FALSE(file_exists("RATING.TXT"));
}

}  // namespace
}  // namespace kvalmark::club

namespace kvalmark::club {
namespace {

// ---- the next period --------------------------------------------------------

// Every file under the working directory but those begun beside their
// places, by path.
std::map<std::string, std::string> snapshot() {
  // Keys begin with "./", as in "./CLUB.TXT", because the walk starts at ".". Folders are not
  // entries themselves, so an empty one does not show in a comparison.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    const std::string path = entry.path().generic_string();
    if (entry.is_regular_file() && !path.ends_with(".new")) files[path] = read_file(path);
  }
  return files;
}

class new_period_test : public ::testing::Test {
 protected:
  working_directory dir;
  static constexpr const char* today = "2026-03-31";

  // A period written and run, ready to end.
  static void ready_period() {
    // The order matters: RATING.TXT is made from the two club files and RESULTAT.TXT from a run of
    // RATING.TXT. A period can end only while each of them is still what the ones before it give.
    write_file("CLUB.TXT", "1850 Anna Berg\r\n1900 Erik Dahl\r\n2210 Per Strand\r\n");
    write_file("GAMES.TXT", "Anna Berg 1-0 Erik Dahl\r\nPer Strand x-x Anna Berg\r\n");
    write_rating_file(system_fileops(), *load_club(system_fileops()));
    write_file("RESULTAT.TXT", run_in_memory(read_file("RATING.TXT")));
  }
  static std::string start(const std::optional<std::string>& name = {}) {
    return message_of([&] { start_new_period(system_fileops(), name, today); });
  }
};

TEST_F(new_period_test, keeps_the_period_and_starts_the_next_at_the_new_ratings) {
  ready_period();
  const auto before = snapshot();
  // Anna gains 18 for the win over Erik and 13 for the draw with Per, 31 together, and Erik loses
  // 18.
  EXPECT_EQ(start(), "");
  // As RESULTAT.TXT has them: 1881 (+31 : 2), 1882 (-18 : 1), 2204 (-6 : 1).
  EXPECT_EQ(read_file("CLUB.TXT"), "1881 Anna Berg\r\n1882 Erik Dahl\r\n2204 Per Strand\r\n");
  EXPECT_EQ(read_file("GAMES.TXT"), "");
  EXPECT_EQ(read_file("RATING.TXT"), crlf_lines({"Anna Berg", "1881", "#", "Erik Dahl", "1882", "#",
                                                 "Per Strand", "2204", "#"}));
  EXPECT_FALSE(file_exists("RESULTAT.TXT"));
  EXPECT_FALSE(file_exists("NEWPERIOD.TXT"));
  // The folder is named after the day and has the four files as they were before the call, byte
  // for byte.
  for (const char* name : {"CLUB.TXT", "GAMES.TXT", "RATING.TXT", "RESULTAT.TXT"}) {
    EXPECT_EQ(read_file(std::string("2026-03-31/") + name), before.at(std::string("./") + name));
  }
  // The next of the day takes the next free name.
  write_file("GAMES.TXT", "Anna Berg 0-1 Per Strand\r\n");
  write_rating_file(system_fileops(), *load_club(system_fileops()));
  write_file("RESULTAT.TXT", run_in_memory(read_file("RATING.TXT")));
  EXPECT_EQ(start(), "");
  EXPECT_TRUE(file_exists("2026-03-31-2/GAMES.TXT"));
}

// Each case starts from a period that could end and spoils one thing, so the message names the
// step that puts it right. A folder name with a path in it is refused, as the period has to be
// kept in this directory.
TEST_F(new_period_test, refuses_saying_which_step_to_take) {
  struct refusal_case {
    const char* what;
    std::function<void()> change;
    std::optional<std::string> name;
    const char* message;
  };
  const refusal_case cases[] = {
      {"a game not written yet",
       [] { write_file("GAMES.TXT", "Anna Berg 1-0 Erik Dahl\r\n"); },
       {},
       "RATING.TXT: it is not what CLUB.TXT and GAMES.TXT make; run 'kvalmark-cli rate' first."},
      {"no run yet",
       [] { std::filesystem::remove("RESULTAT.TXT"); },
       {},
       "RESULTAT.TXT: it is not what a run of RATING.TXT gives; run 'kvalmark-cli rate' first."},
      {"a run of another file",
       [] { write_file("RESULTAT.TXT", "\r\n"); },
       {},
       "RESULTAT.TXT: it is not what a run of RATING.TXT gives; run 'kvalmark-cli rate' first."},
      {"no games",
       [] {
         // RATING.TXT is written again to agree with the emptied GAMES.TXT; otherwise the refusal
         // would be about RATING.TXT. RESULTAT.TXT no longer fits either, but the missing games
         // are named first.
         write_file("GAMES.TXT", "");
         write_rating_file(system_fileops(), *load_club(system_fileops()));
       },
       {},
       "GAMES.TXT: it holds no game; a period needs its games before it ends."},
      {"the folder there", [] { std::filesystem::create_directory("spring"); }, "spring",
       "spring: it exists already; give another name."},
      {"a folder elsewhere", [] {}, "../spring",
       "\"../spring\" cannot name a folder here; give a plain name."},
      {"a hand-made RATING.TXT without the club",
       [] {
         std::filesystem::remove("CLUB.TXT");
         std::filesystem::remove("GAMES.TXT");
         // Erik Dahl has no record here, so the check reports an unknown opponent, and without the
         // club's files that has to be settled first.
         write_file("RATING.TXT", crlf_lines({"Anna Berg", "1850", "1 1900 Erik Dahl", "#"}));
       },
       {},
       "RATING.TXT: the check finds something in it; run 'kvalmark-cli check' first."},
  };
  for (const auto& c : cases) {
    const working_directory fresh;
    ready_period();
    c.change();
    // Taken after the change: the refused call must leave the directory as the case made it.
    const auto before = snapshot();
    EXPECT_EQ(start(c.name), c.message) << c.what;
    EXPECT_EQ(snapshot(), before) << c.what;
  }
}

#ifndef _WIN32
TEST_F(new_period_test, refuses_while_a_run_holds_a_file) {
  ready_period();
  const int run = ::open("RESULTAT.TXT", O_WRONLY);
  // An exclusive lock stands for a run that is writing its result. The call has to notice it
  // before it makes the folder.
  ASSERT_EQ(::flock(run, LOCK_EX), 0);
  EXPECT_EQ(start(), "RESULTAT.TXT: I/O error 32 (the file is in use).");
  ::close(run);
  EXPECT_FALSE(file_exists("2026-03-31"));
}
#endif

// With no club files the new ratings go straight into RATING.TXT: 1850 + 18 = 1868 and 1900 - 18 =
// 1882, both without games. No CLUB.TXT is made on the way.
TEST_F(new_period_test, without_the_club_rates_a_checked_rating_file_anew) {
  write_file("RATING.TXT", crlf_lines({"Anna Berg", "1850", "1 1900 Erik Dahl", "#", "Erik Dahl",
                                       "1900", "0 1850 Anna Berg", "#"}));
  write_file("RESULTAT.TXT", run_in_memory(read_file("RATING.TXT")));
  EXPECT_EQ(start("spring"), "");
  EXPECT_EQ(read_file("RATING.TXT"),
            crlf_lines({"Anna Berg", "1868", "#", "Erik Dahl", "1882", "#"}));
  EXPECT_FALSE(file_exists("CLUB.TXT"));
  EXPECT_TRUE(file_exists("spring/RESULTAT.TXT"));
}

// The call is cut off before its first change, then before its second and so on, until it runs
// through. After each cut the next call has to reach the same files as a call that was never cut.
TEST_F(new_period_test, killed_at_each_step_is_finished_by_the_next_call) {
  std::map<std::string, std::string> whole;
  {
    const working_directory reference;
    ready_period();
    start_new_period(system_fileops(), "spring", today);
    // What an undisturbed call leaves, made in a directory of its own, is the measure for all the
    // cut ones.
    whole = snapshot();
  }
  for (int changes = 0;; ++changes) {
    const working_directory fresh;
    ready_period();
    const auto before = snapshot();
    testing::killing_fileops ops(changes);
    try {
      start_new_period(ops, "spring", today);
    } catch (const testing::killed&) {
    }
    if (!ops.killed_it()) {
      EXPECT_EQ(snapshot(), whole);
      // A call makes many changes. Were the count small, the layer would not be seeing them, and
      // the loop would have tried hardly anything.
      EXPECT_GT(changes, 10);
      break;
    }
    // Killed before the period was begun: nothing is changed, nothing to
    // finish, and the period can be started again.
    if (!finish_half_done_period(system_fileops())) {
      // Copies may have been made by now, so only the files from before are compared, not the
      // whole directory.
      const auto now = snapshot();
      for (const auto& [path, bytes] : before) EXPECT_EQ(now.at(path), bytes) << changes;
      EXPECT_FALSE(file_exists("spring/RATING.TXT")) << changes;
      // The folder's name must still be free at this point, since a name that exists is refused
      // and the call would throw.
      start_new_period(system_fileops(), "spring", today);
    }
    EXPECT_EQ(snapshot(), whole) << "killed before change " << changes;
  }
}

}  // namespace
}  // namespace kvalmark::club

namespace kvalmark::club {
namespace {

// ---- the list to print and publish -----------------------------------------

class export_test : public ::testing::Test {
 protected:
  working_directory dir;
  // A finished period without the club's files: RESULTAT.TXT is what a run of these bytes gives,
  // which the list demands.
  static void hand_made_period(std::string_view rating) {
    write_file("RATING.TXT", rating);
    write_file("RESULTAT.TXT", run_in_memory(rating));
  }
};

// Anna and the last player both end at 1881 and share place 3, in the order of the rating file.
// Names are kept in the list as the file's bytes and become UTF-8 only in the texts made from it,
// where the byte C5 turns into C3 85.
TEST_F(export_test, ranks_with_shared_places_and_the_changes_signed_as_the_result) {
  hand_made_period(
      crlf_lines({"Anna <&> Co", "1850", "1 1900 Erik Dahl", "x 2210 \"Per, Strand\"", "#",
                  "Erik Dahl", "1900", "0 1850 Anna <&> Co", "#", "\"Per, Strand\"", "2210",
                  "x 1850 Anna <&> Co", "#", "\xC5sa", "1881", "#"}));
  const auto list = list_of_period(system_fileops());
  ASSERT_EQ(list.ranking.size(), 4u);
  struct row {
    std::int32_t place;
    std::string name;
    std::int32_t new_rating, old_rating;
    // Text, not a number, as the sign belongs to it: no change is "+0", just as the result prints
    // it.
    std::string change;
    std::int32_t games;
  };
  const row expected[] = {{1, "\"Per, Strand\"", 2204, 2210, "-6", 1},
                          {2, "Erik Dahl", 1882, 1900, "-18", 1},
                          {3, "Anna <&> Co", 1881, 1850, "+31", 2},
                          {3, "\xC5sa", 1881, 1881, "+0", 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& p = list.ranking[i];
    EXPECT_EQ(p.place, expected[i].place) << i;
    EXPECT_EQ(p.name, expected[i].name) << i;
    EXPECT_EQ(p.new_rating, expected[i].new_rating) << i;
    EXPECT_EQ(p.old_rating, expected[i].old_rating) << i;
    EXPECT_EQ(p.change, expected[i].change) << i;
    EXPECT_EQ(p.games, expected[i].games) << i;
  }
  // The file is no UTF-8: its names are Windows-1252, shown as UTF-8.
  EXPECT_EQ(csv_text(list, ','),
            "\xEF\xBB\xBFPlace,Name,New rating,Old rating,Change,Games\r\n"
            "1,\"\"\"Per, Strand\"\"\",2204,2210,-6,1\r\n"
            "2,Erik Dahl,1882,1900,-18,1\r\n"
            "3,Anna <&> Co,1881,1850,+31,2\r\n"
            "3,\xC3\x85sa,1881,1881,+0,0\r\n");
  // With a semicolon between the fields the comma is harmless, but the name's own quotation marks
  // still call for quoting.
  EXPECT_NE(csv_text(list, ';').find("1;\"\"\"Per, Strand\"\"\";2204;2210;-6;1\r\n"),
            std::string::npos);
  const std::string page = html_page(list);
  EXPECT_NE(page.find("<td>Anna &lt;&amp;&gt; Co</td>"), std::string::npos);
  EXPECT_NE(page.find("<td>\xC3\x85sa</td>"), std::string::npos);
  EXPECT_EQ(page.find("<h2>Games</h2>"), std::string::npos);  // there is no GAMES.TXT
}

// A player from outside the club has no place in the ranking, so his rating is shown beside his
// name here. The page puts the date in a cell of its own and writes the result with a dash and
// half signs, not in the file's form.
TEST_F(export_test, shows_the_periods_games_below) {
  write_file("CLUB.TXT", "1850 Anna Berg\r\n1900 Erik Dahl\r\n");
  write_file("GAMES.TXT", "2026-03-01 Anna Berg x-x Erik Dahl\r\nAnna Berg 1-0 2105 Jan Gast\r\n");
  write_rating_file(system_fileops(), *load_club(system_fileops()));
  write_file("RESULTAT.TXT", run_in_memory(read_file("RATING.TXT")));
  const std::string page = html_page(list_of_period(system_fileops()));
  EXPECT_NE(page.find("<tr><td class=\"number\">1</td><td>2026-03-01</td><td>Anna Berg</td>"
                      "<td>&frac12;&ndash;&frac12;</td><td>Erik Dahl</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>1&ndash;0</td><td>Jan Gast (2105)</td>"), std::string::npos);
}

// A missing RESULTAT.TXT is answered like one that does not fit: the list is shown only for a
// result that a run of the present RATING.TXT gives.
TEST_F(export_test, refuses_a_list_that_is_not_the_result) {
  write_file("RATING.TXT", crlf_lines({"Anna Berg", "1850", "#"}));
  EXPECT_EQ(message_of([] { list_of_period(system_fileops()); }),
            "RESULTAT.TXT: it is not what a run of RATING.TXT gives; run 'kvalmark-cli rate' "
            "first.");
  // The period's names are refused whatever their case, as on some file systems "Resultat.txt" is
  // RESULTAT.TXT itself.
  EXPECT_EQ(message_of([] { write_export(system_fileops(), "Resultat.txt", "x"); }),
            "Resultat.txt: it is one of the period's own files; give another name.");
}

}  // namespace
}  // namespace kvalmark::club

namespace kvalmark::club {
namespace {

// ---- every file call of the club's commands failing in turn ----------------

// Each call of the kind, from the first on, fails with 5 as a disk or a
// folder would refuse it; `after` looks at what is left, and the loop stops
// where the command makes no more calls of the kind.
void fail_each_call(const std::function<void()>& prepare,
                    const std::function<void(fileops&)>& command,
                    const std::function<void(file_call, int, bool)>& after) {
  const file_call kinds[] = {file_call::open_read,  file_call::close,    file_call::inspect,
                             file_call::create_new, file_call::sync,     file_call::replace,
                             file_call::remove,     file_call::hold,     file_call::make_directory,
                             file_call::write,      file_call::code_page};
  for (const file_call kind : kinds) {
    // Each turn starts from newly prepared files and arms one fault: the first call of the kind,
    // then the second and so on. The preparation uses the system's own layer, so its calls are
    // neither counted nor failed.
    for (int n = 1;; ++n) {
      const working_directory fresh;
      prepare();
      testing::faulty_fileops ops;
      // Writes fail by the byte: the first of every file.
      using aim = testing::faulty_fileops::aim;
      // For writes the fault is aimed at a byte position, 0 being a file's very first byte, while
      // the other kinds are aimed by the number of the call. The error is 5, access denied.
      ops.arm({kind,
               kind == file_call::write ? 0 : n,
               {5, 0},
               kind == file_call::write ? aim::byte : aim::nth_call});
      bool failed = false;
      // Only a club_error counts as a proper failure of the command; another exception goes
      // through and fails the test.
      try {
        command(ops);
      } catch (const club_error&) {
        failed = true;
      }
      // Fewer than n calls of the kind means that the fault had nothing to strike and the command
      // ran as usual, so the kind is done. Writes have one turn, since aiming at the first byte
      // does not change with n.
      if (kind == file_call::write ? n > 1 : ops.calls(kind) < n) break;
      // The call was made, so it failed: a fault that never strikes tests nothing.
      EXPECT_TRUE(ops.struck()) << static_cast<int>(kind) << " " << n;
      // A command has to give back its files when a call fails too, even where the failing call is
      // the close.
      EXPECT_EQ(ops.open_files(), 0u) << static_cast<int>(kind) << " " << n;
      after(kind, n, failed);
    }
  }
}

// Each file as it was, or as the whole command leaves it.
void expect_before_or_whole(const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& whole, file_call kind,
                            int n) {
  // Goes through the paths of all three pictures, so a file that has vanished and one that has
  // newly appeared are both looked at.
  const auto now = snapshot();
  std::set<std::string> paths;
  for (const auto* files : {&before, &whole, &now}) {
    for (const auto& [path, bytes] : *files) paths.insert(path);
  }
  // A missing file answers no value, which makes absence a state like any other: RATING.BAK may be
  // absent as before or complete as after, but not there with half its bytes.
  const auto at = [](const std::map<std::string, std::string>& files, const std::string& path) {
    const auto found = files.find(path);
    return found == files.end() ? std::optional<std::string>() : found->second;
  };
  for (const auto& path : paths) {
    EXPECT_TRUE(at(now, path) == at(before, path) || at(now, path) == at(whole, path))
        << path << " after call " << n << " of kind " << static_cast<int>(kind);
  }
}

// The command is made to fail at each of its file calls in turn, with a hand-made RATING.TXT so
// that the backup is part of the way. Whatever strikes, a reader must find the old list or the new
// one.
TEST(file_faults, writing_leaves_each_file_as_it_was_or_written_whole) {
  const auto prepare = [] {
    write_file("CLUB.TXT", "1850 Anna Berg\r\n1900 Erik Dahl\r\n");
    write_file("GAMES.TXT", "Anna Berg 1-0 Erik Dahl\r\n");
    // Hand-made, its lines ended by LF alone: kept as RATING.BAK on the way.
    write_file("RATING.TXT", "Anna Berg\n1850\n#\nErik Dahl\n1900\n#\n");
  };
  std::map<std::string, std::string> before;
  std::map<std::string, std::string> whole;
  {
    const working_directory reference;
    prepare();
    before = snapshot();
    write_rating_file(system_fileops(), *load_club(system_fileops()));
    whole = snapshot();
  }
  // Without a backup in the undisturbed run the steps that make it would not be tried at all.
  ASSERT_TRUE(whole.contains("./RATING.BAK"));
  fail_each_call(
      prepare, [](fileops& ops) { write_rating_file(ops, *load_club(ops)); },
      [&](file_call kind, int n, bool failed) {
        expect_before_or_whole(before, whole, kind, n);
        // Only a failure that changes nothing of the outcome may pass unsaid.
        if (!failed) {
          EXPECT_EQ(snapshot(), whole) << static_cast<int>(kind) << " " << n;
        }
        // The new text is begun beside its place as RATING.TXT.new and cleared away on failure. It
        // may stay behind only where removing is the call that fails.
        EXPECT_FALSE(file_exists("RATING.TXT.new") && kind != file_call::remove);
      });
}

// The fault ends with the failing layer: what comes after uses the system's own, as a second try
// would once the disk takes writes again. A command that succeeded in spite of the fault gets no
// such help and must have left the whole result already.
TEST(file_faults, a_next_period_that_fails_is_finished_by_the_next_call) {
  const auto prepare = [] {
    write_file("CLUB.TXT", "1850 Anna Berg\r\n1900 Erik Dahl\r\n");
    write_file("GAMES.TXT", "Anna Berg 1-0 Erik Dahl\r\n");
    write_rating_file(system_fileops(), *load_club(system_fileops()));
    write_file("RESULTAT.TXT", run_in_memory(read_file("RATING.TXT")));
  };
  std::map<std::string, std::string> whole;
  {
    const working_directory reference;
    prepare();
    start_new_period(system_fileops(), "spring", "2026-03-31");
    whole = snapshot();
  }
  fail_each_call(
      prepare, [](fileops& ops) { start_new_period(ops, "spring", "2026-03-31"); },
      [&](file_call kind, int n, bool failed) {
        // Begun and failed: the next call finishes it; refused before it
        // was begun: it may be started again.
        if (failed && !finish_half_done_period(system_fileops())) {
          start_new_period(system_fileops(), "spring", "2026-03-31");
        }
        std::map<std::string, std::string> now = snapshot();
        // A copy begun beside its place that the failure left is not the period's.
        std::erase_if(now, [](const auto& file) { return file.first.ends_with(".new"); });
        EXPECT_EQ(now, whole) << "call " << n << " of kind " << static_cast<int>(kind);
      });
}

}  // namespace
}  // namespace kvalmark::club
