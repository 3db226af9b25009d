# cmake -DPROGRAMS=a.exe|b.exe -DSTRIP=... -DHELP=... -DLICENSE=... -DFONT_NOTICE=...
#       -DICON=... -DEXAMPLE=...
#       -DSTAGE=... -DWIXL=... -DSOURCE=kvalmark.wxs -DMSI=... -P make-windows-msi.cmake
# Lays the installed files out in STAGE as the MSI's source names them, then
# builds it there; a warning of wixl's (an element it does not know) fails the build.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/Example)
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  file(COPY ${program} DESTINATION ${STAGE})
  execute_process(COMMAND ${STRIP} ${STAGE}/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Notepad on older Windows shows a lone LF as nothing.
function(copy_as_windows_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()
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
