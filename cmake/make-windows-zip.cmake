# cmake -DZIP=... -DPROGRAM=... -DSTRIP=... -DREADME=... -DEXAMPLE=... -DSTAGE=...
#       -P make-windows-zip.cmake
# Notepad on older Windows shows a lone LF as nothing, so the README goes in
# with CR LF; the program goes in without its debugging symbols, the example
# as it is.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${PROGRAM} ${EXAMPLE} DESTINATION ${STAGE})
get_filename_component(program_name ${PROGRAM} NAME)
if(STRIP)
  execute_process(COMMAND ${STRIP} ${STAGE}/${program_name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip ${program_name}")
  endif()
endif()
file(READ ${README} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGE}/README.txt "${text}")

get_filename_component(example_name ${EXAMPLE} NAME)
file(REMOVE ${ZIP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip
          ${program_name} README.txt ${example_name}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot make ${ZIP}")
endif()
