# The installer for Windows users, built by wixl (Debian's msitools) from
# packaging/windows/kvalmark.wxs.in over the files `cmake --install` stages
# from the install rules (windows-install.cmake), with the Start-menu
# shortcuts.
find_program(WIXL wixl REQUIRED)
set(windows_msi ${CMAKE_BINARY_DIR}/kvalmark-${KVALMARK_VERSION}-x64.msi)
# The files as installed, in a folder beside the MSI source.
set(msi_stage ${CMAKE_BINARY_DIR}/windows-msi)

# One product code a version, the same whenever that version is built.
string(UUID msi_product_code NAMESPACE 4258EFA0-1BBD-4A36-AD83-63A01E99ABA3
       NAME ${KVALMARK_VERSION} TYPE SHA1 UPPER)
set(msi_publisher ${KVALMARK_PUBLISHER})
set(msi_contact ${KVALMARK_CONTACT})

set(msi_source ${CMAKE_BINARY_DIR}/kvalmark.wxs)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kvalmark.wxs.in ${msi_source} @ONLY)

add_custom_command(
  OUTPUT ${windows_msi}
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DICON=${KVALMARK_ICON_FILE}
          -DGAMES_ICON=${KVALMARK_GAMES_ICON_FILE}
          -DSTAGE=${msi_stage} -DWIXL=${WIXL} -DSOURCE=${msi_source} -DMSI=${windows_msi}
          -P ${CMAKE_CURRENT_LIST_DIR}/make-windows-msi.cmake
  DEPENDS kvalmark kvalmark_games kvalmark-cli windows_texts ${text_files} ${msi_source} ${KVALMARK_ICON_FILE}
          ${KVALMARK_GAMES_ICON_FILE}
          ${PROJECT_SOURCE_DIR}/examples/RATING.TXT ${CMAKE_CURRENT_LIST_DIR}/make-windows-msi.cmake
          ${CMAKE_CURRENT_LIST_DIR}/windows-install.cmake
  VERBATIM)
add_custom_target(windows_msi ALL DEPENDS ${windows_msi})
