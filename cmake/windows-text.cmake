# Notepad on older Windows shows a lone LF as nothing: text files for Windows
# users go out with CR LF line ends.
#   cmake -DWINDOWS_TEXT_FROM=... -DWINDOWS_TEXT_TO=... -P windows-text.cmake
function(copy_as_windows_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED WINDOWS_TEXT_FROM)
  copy_as_windows_text(${WINDOWS_TEXT_FROM} ${WINDOWS_TEXT_TO})
endif()
