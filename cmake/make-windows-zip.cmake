# cmake -DZIP=... -DPROGRAMS=a.exe|b.exe -DSTRIP=... -DREADME=... -DHELP=... -DLICENSE=...
#       -DFONT_NOTICE=... -DEXAMPLE=... -DSTAGE=... -P make-windows-zip.cmake
# The programs go in without their debugging symbols, the texts with CR LF
# line ends, the example as it is.
include(${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
copy_stripped("${PROGRAMS}" ${STAGE} ${STRIP})
copy_as_windows_text(${README} ${STAGE}/README.txt)
copy_as_windows_text(${HELP} ${STAGE}/Help.txt)
copy_as_windows_text(${LICENSE} ${STAGE}/LICENSE.txt)
copy_as_windows_text(${FONT_NOTICE} ${STAGE}/FONT-LICENSE.txt)
file(COPY ${EXAMPLE} DESTINATION ${STAGE})

file(GLOB contents RELATIVE ${STAGE} ${STAGE}/*)
file(REMOVE ${ZIP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${contents}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot make ${ZIP}")
endif()
