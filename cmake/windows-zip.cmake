# The download for Windows users: kvalmark-cli.exe, the README as text with
# CR LF line ends, and the example rating file, in one zip beside the program.
set(windows_zip ${CMAKE_BINARY_DIR}/kvalmark-cli-${KVALMARK_VERSION}-windows-x86_64.zip)
add_custom_command(
  OUTPUT ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -DZIP=${windows_zip} -DPROGRAM=$<TARGET_FILE:kvalmark-cli> -DSTRIP=${CMAKE_STRIP}
          -DREADME=${PROJECT_SOURCE_DIR}/README.md -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/RATING.TXT
          -DSTAGE=${CMAKE_BINARY_DIR}/windows-zip -P ${CMAKE_CURRENT_LIST_DIR}/make-windows-zip.cmake
  DEPENDS kvalmark-cli ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/examples/RATING.TXT
          ${CMAKE_CURRENT_LIST_DIR}/make-windows-zip.cmake
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${windows_zip})
