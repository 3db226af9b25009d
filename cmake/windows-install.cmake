# What Windows users get, named once as install rules. The zip is CPack's ZIP
# generator over the default components (make windows runs cpack); the MSI's
# files are staged by `cmake --install` of the components it holds
# (make-windows-msi.cmake).
#   programs  the three programs, without their debugging symbols, Help.txt, the
#             licence and the carried font's notice
#   zip       the README, and the example beside the programs, where they read it
#   msi       the example in a folder of its own, which a Start-menu entry opens
include(${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake)

# Notepad on older Windows shows a lone LF as nothing: the texts go out with
# CR LF line ends, made so at build time.
set(windows_texts ${CMAKE_BINARY_DIR}/windows-texts)
set(text_files)
foreach(pair Help.txt=${PROJECT_SOURCE_DIR}/doc/Help.txt LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE
        FONT-LICENSE.txt=${KVALMARK_CARRIED_FONT_NOTICE} README.txt=${PROJECT_SOURCE_DIR}/README.md)
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 from)
  add_custom_command(
    OUTPUT ${windows_texts}/${name}
    COMMAND ${CMAKE_COMMAND} -DWINDOWS_TEXT_FROM=${from} -DWINDOWS_TEXT_TO=${windows_texts}/${name}
            -P ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
    DEPENDS ${from} ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
    VERBATIM)
  list(APPEND text_files ${windows_texts}/${name})
endforeach()
add_custom_target(windows_texts ALL DEPENDS ${text_files})

install(TARGETS kvalmark kvalmark_games kvalmark-cli RUNTIME DESTINATION . COMPONENT programs)
install(FILES ${windows_texts}/Help.txt ${windows_texts}/LICENSE.txt
              ${windows_texts}/FONT-LICENSE.txt DESTINATION . COMPONENT programs)
install(FILES ${windows_texts}/README.txt ${PROJECT_SOURCE_DIR}/examples/RATING.TXT
        DESTINATION . COMPONENT zip)
install(FILES ${PROJECT_SOURCE_DIR}/examples/RATING.TXT DESTINATION Example COMPONENT msi
        EXCLUDE_FROM_ALL)

set(zip_name kvalmark-${KVALMARK_VERSION}-windows-x86_64)
set(windows_zip ${CMAKE_BINARY_DIR}/${zip_name}.zip)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${zip_name})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
