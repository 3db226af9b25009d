# The download for Windows users who cannot install: both programs, Help.txt,
# the README, the licence and the carried font's notice as text with CR LF
# line ends, and the example rating file, in one zip beside the programs.
set(windows_zip ${CMAKE_BINARY_DIR}/kvalmark-${KVALMARK_VERSION}-windows-x86_64.zip)
set(zip_programs "$<TARGET_FILE:kvalmark>|$<TARGET_FILE:kvalmark-cli>")
set(zip_texts ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/Help.txt
    ${PROJECT_SOURCE_DIR}/LICENSE ${KVALMARK_CARRIED_FONT_NOTICE})
add_custom_command(
  OUTPUT ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -DZIP=${windows_zip} "-DPROGRAMS=${zip_programs}" -DSTRIP=${CMAKE_STRIP}
          -DREADME=${PROJECT_SOURCE_DIR}/README.md -DHELP=${PROJECT_SOURCE_DIR}/doc/Help.txt
          -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DFONT_NOTICE=${KVALMARK_CARRIED_FONT_NOTICE}
          -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/RATING.TXT
          -DSTAGE=${CMAKE_BINARY_DIR}/windows-zip -P ${CMAKE_CURRENT_LIST_DIR}/make-windows-zip.cmake
  DEPENDS kvalmark kvalmark-cli ${zip_texts} ${PROJECT_SOURCE_DIR}/examples/RATING.TXT
          ${CMAKE_CURRENT_LIST_DIR}/make-windows-zip.cmake ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${windows_zip})
