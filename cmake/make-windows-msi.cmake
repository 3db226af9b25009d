# cmake -DPROGRAMS=a.exe|b.exe -DSTRIP=... -DHELP=... -DLICENSE=... -DFONT_NOTICE=...
#       -DICON=... -DEXAMPLE=...
#       -DSTAGE=... -DWIXL=... -DSOURCE=kvalmark.wxs -DMSI=... -P make-windows-msi.cmake
# Lays the installed files out in STAGE as the MSI's source names them, then
# builds it there; a warning of wixl's (an element it does not know) fails the build.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/Example)
include(${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake)
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
copy_stripped("${PROGRAMS}" ${STAGE} ${STRIP})
copy_as_windows_text(${HELP} ${STAGE}/Help.txt)
copy_as_windows_text(${LICENSE} ${STAGE}/LICENSE.txt)
copy_as_windows_text(${FONT_NOTICE} ${STAGE}/FONT-LICENSE.txt)
file(COPY ${EXAMPLE} DESTINATION ${STAGE}/Example)
file(COPY ${ICON} DESTINATION ${STAGE})

file(REMOVE ${MSI})
# wixl takes no absolute paths: the source names the files from its folder.
get_filename_component(source_dir ${SOURCE} DIRECTORY)
execute_process(COMMAND ${WIXL} -a x64 -o ${MSI} ${SOURCE} WORKING_DIRECTORY ${source_dir}
                RESULT_VARIABLE failed ERROR_VARIABLE warnings)
if(failed OR warnings)
  file(REMOVE ${MSI})
  message(FATAL_ERROR "wixl: ${warnings}")
endif()
