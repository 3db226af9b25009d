# The program's identity, in one place: its name, version, addresses, desktop
# id and licence, for the programs (program_identity.hpp), the layouts and
# the packaging. Included by the top CMakeLists.txt before project(), which
# takes its version, description and home page from here.

# The host is the contact the About box shows, whose fixed box holds 16
# characters.
set(KVALMARK_HOST kvalmark.example)
set(KVALMARK_MAIL kvalmark@${KVALMARK_HOST})
set(KVALMARK_CONTACT ${KVALMARK_HOST})
set(KVALMARK_HOME_PAGE "https://${KVALMARK_HOST}/")
set(KVALMARK_DESCRIPTION "Chess club rating calculator")

# Releases carry a letter after the number.
set(KVALMARK_VERSION_NUMBER 1.1)
set(KVALMARK_VERSION_LETTER e)
set(KVALMARK_VERSION ${KVALMARK_VERSION_NUMBER}${KVALMARK_VERSION_LETTER})
# Windows wants four numbers: the letter becomes the third, by its place in
# the alphabet (1.1e is 1.1.5.0), so that every later release is higher.
string(FIND abcdefghijklmnopqrstuvwxyz ${KVALMARK_VERSION_LETTER} letter_index)
math(EXPR letter_number "${letter_index} + 1")
string(REPLACE . , version_commas ${KVALMARK_VERSION_NUMBER})
set(KVALMARK_VERSION_NUMERIC ${KVALMARK_VERSION_NUMBER}.${letter_number}.0)
set(KVALMARK_VERSION_COMMAS ${version_commas},${letter_number},0)

set(KVALMARK_NAME Kvalmark)
set(KVALMARK_VERSION_TEXT "${KVALMARK_NAME} ${KVALMARK_VERSION}")
# The desktop entry's id, which also names the metainfo and the icon.
set(KVALMARK_APP_ID org.example.Kvalmark)
# The second window program, which keeps the period's games entered by names:
# its name (its main window's caption), its version text and its desktop id.
set(KVALMARK_GAMES_NAME "${KVALMARK_NAME} games")
set(KVALMARK_GAMES_VERSION_TEXT "${KVALMARK_GAMES_NAME} ${KVALMARK_VERSION}")
set(KVALMARK_GAMES_APP_ID ${KVALMARK_APP_ID}Games)
# What it is, for the Windows version block and Start-menu entry.
set(KVALMARK_GAMES_DESCRIPTION "The period's chess games entered by names, and the club's players")

set(KVALMARK_LICENSE MIT)
set(KVALMARK_LICENSE_LINE
    "License ${KVALMARK_LICENSE}: <https://opensource.org/licenses/${KVALMARK_LICENSE}>.")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../LICENSE KVALMARK_COPYRIGHT REGEX "^Copyright "
     LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9]+ " "" KVALMARK_PUBLISHER "${KVALMARK_COPYRIGHT}")
# The About box's notice: the copyright line with its sign.
string(REGEX REPLACE "^Copyright \\(c\\) " "© " KVALMARK_AUTHOR_NOTICE "${KVALMARK_COPYRIGHT}")
