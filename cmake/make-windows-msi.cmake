# cmake -DBUILD=... -DICON=... -DGAMES_ICON=... -DSTAGE=... -DWIXL=... -DSOURCE=kvalmark.wxs -DMSI=...
#       -P make-windows-msi.cmake
# Stages the MSI's components of the install rules in STAGE, as the MSI's
# source names them, then builds it there; a warning of wixl's (an element it
# does not know) fails the build.
file(REMOVE_RECURSE ${STAGE})
foreach(component programs msi)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE} --component ${component}
                          --strip
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY ${ICON} ${GAMES_ICON} DESTINATION ${STAGE})

file(REMOVE ${MSI})
# wixl takes no absolute paths: the source names the files from its folder.
get_filename_component(source_dir ${SOURCE} DIRECTORY)
execute_process(COMMAND ${WIXL} -a x64 -o ${MSI} ${SOURCE} WORKING_DIRECTORY ${source_dir}
                RESULT_VARIABLE failed ERROR_VARIABLE warnings)
if(failed OR warnings)
  file(REMOVE ${MSI})
  message(FATAL_ERROR "wixl: ${warnings}")
endif()
