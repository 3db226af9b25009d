# The installer for Windows users, built by wixl (Debian's msitools) from
# packaging/windows/kvalmark.wxs.in: the programs, Help.txt, the licence and
# the carried font's notice with CR LF line ends, the example, and the
# Start-menu shortcuts.
find_program(WIXL wixl REQUIRED)
set(windows_msi ${CMAKE_BINARY_DIR}/kvalmark-${KVALMARK_VERSION}-x64.msi)
# The files as installed, in a folder beside the MSI source.
set(msi_stage ${CMAKE_BINARY_DIR}/windows-msi)

# One product code a version, the same whenever that version is built.
string(UUID msi_product_code NAMESPACE 4258EFA0-1BBD-4A36-AD83-63A01E99ABA3
       NAME ${KVALMARK_VERSION} TYPE SHA1 UPPER)
set(msi_publisher ${KVALMARK_PUBLISHER})
set(msi_contact ${KVALMARK_CONTACT})

set(msi_programs kvalmark kvalmark-cli)
# One argument to the script, the paths apart by "|".
set(msi_program_paths "$<TARGET_FILE:kvalmark>|$<TARGET_FILE:kvalmark-cli>")

set(msi_source ${CMAKE_BINARY_DIR}/kvalmark.wxs)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kvalmark.wxs.in ${msi_source} @ONLY)

add_custom_command(
  OUTPUT ${windows_msi}
  COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${msi_program_paths}" -DSTRIP=${CMAKE_STRIP}
          -DHELP=${PROJECT_SOURCE_DIR}/doc/Help.txt -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DFONT_NOTICE=${KVALMARK_CARRIED_FONT_NOTICE} -DICON=${KVALMARK_ICON_FILE}
          -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/RATING.TXT -DSTAGE=${msi_stage}
          -DWIXL=${WIXL} -DSOURCE=${msi_source} -DMSI=${windows_msi}
          -P ${CMAKE_CURRENT_LIST_DIR}/make-windows-msi.cmake
  DEPENDS ${msi_programs} ${msi_source} ${KVALMARK_ICON_FILE} ${PROJECT_SOURCE_DIR}/doc/Help.txt
          ${PROJECT_SOURCE_DIR}/LICENSE ${KVALMARK_CARRIED_FONT_NOTICE} ${PROJECT_SOURCE_DIR}/examples/RATING.TXT
          ${CMAKE_CURRENT_LIST_DIR}/make-windows-msi.cmake ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake
  VERBATIM)
add_custom_target(windows_msi ALL DEPENDS ${windows_msi})
