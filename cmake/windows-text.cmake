# Notepad on older Windows shows a lone LF as nothing: text files for Windows
# users go out with CR LF line ends.
function(copy_as_windows_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

# Copies each program in `programs` into `stage` without its debugging symbols.
function(copy_stripped programs stage strip)
  foreach(program ${programs})
    get_filename_component(name ${program} NAME)
    file(COPY ${program} DESTINATION ${stage})
    execute_process(COMMAND ${strip} ${stage}/${name} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endfunction()
