# The installer for Windows users, built by wixl (Debian's msitools) from
# packaging/windows/kvalmark.wxs.in: the programs, Help.txt and the licence
# with CR LF line ends, the example, and the Start-menu shortcuts.
find_program(WIXL wixl REQUIRED)
set(windows_msi ${CMAKE_BINARY_DIR}/kvalmark-${KVALMARK_VERSION}-x64.msi)
# The files as installed, in a folder beside the MSI source.
set(msi_stage ${CMAKE_BINARY_DIR}/windows-msi)

# One product code a version, the same whenever that version is built.
string(UUID msi_product_code NAMESPACE 4258EFA0-1BBD-4A36-AD83-63A01E99ABA3
       NAME ${KVALMARK_VERSION} TYPE SHA1 UPPER)
set(msi_publisher "The ${KVALMARK_NAME} developers")
set(msi_contact ${KVALMARK_CONTACT})

set(msi_programs kvalmark-cli)
if(TARGET kvalmark)
  list(PREPEND msi_programs kvalmark)
  set(msi_shortcut_target kvalmark.exe)
else()
  set(msi_shortcut_target kvalmark-cli.exe)
endif()
set(msi_program_files "")
set(msi_program_paths "")
foreach(program ${msi_programs})
  string(APPEND msi_program_files
         "              <File Id=\"${program}.exe\" Source=\"windows-msi/${program}.exe\"/>\n")
  list(APPEND msi_program_paths $<TARGET_FILE:${program}>)
endforeach()
string(STRIP "${msi_program_files}" msi_program_files)
set(msi_program_files "              ${msi_program_files}")

set(msi_icon_file ${PROJECT_SOURCE_DIR}/ui/shared/kvalmark.ico)
if(EXISTS ${msi_icon_file})
  set(msi_icon "    <Icon Id=\"kvalmark.ico\" SourceFile=\"${msi_icon_file}\"/>
    <Property Id=\"ARPPRODUCTICON\" Value=\"kvalmark.ico\"/>")
  set(msi_shortcut_icon " Icon=\"kvalmark.ico\"")
else()
  set(msi_icon "")
  set(msi_shortcut_icon "")
endif()

set(msi_source ${CMAKE_BINARY_DIR}/kvalmark.wxs)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kvalmark.wxs.in ${msi_source} @ONLY)

add_custom_command(
  OUTPUT ${windows_msi}
  COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${msi_program_paths}" -DSTRIP=${CMAKE_STRIP}
          -DHELP=${PROJECT_SOURCE_DIR}/doc/Help.txt -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/RATING.TXT -DSTAGE=${msi_stage}
          -DWIXL=${WIXL} -DSOURCE=${msi_source} -DMSI=${windows_msi}
          -P ${CMAKE_CURRENT_LIST_DIR}/make-windows-msi.cmake
  DEPENDS ${msi_programs} ${msi_source} ${PROJECT_SOURCE_DIR}/doc/Help.txt
          ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/examples/RATING.TXT
          ${CMAKE_CURRENT_LIST_DIR}/make-windows-msi.cmake
  VERBATIM COMMAND_EXPAND_LISTS)
add_custom_target(windows_msi ALL DEPENDS ${windows_msi})
