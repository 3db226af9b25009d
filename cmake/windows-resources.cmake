# What Windows shows of a program file: the program icon, made from the
# pictures in ui/shared, and the version block.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KVALMARK_PICTURE_TOOL ${PROJECT_SOURCE_DIR}/ui/shared/win32_pictures.py)
set(KVALMARK_ICON_FILE ${CMAKE_BINARY_DIR}/windows-resources/kvalmark.ico)
set(icon_sizes 16 "" 48 256)  # "" is the 32-pixel design itself
set(icon_pictures)
foreach(size ${icon_sizes})
  if(size)
    list(APPEND icon_pictures ${PROJECT_SOURCE_DIR}/ui/shared/kvalmark-icon-${size}.png)
  else()
    list(APPEND icon_pictures ${PROJECT_SOURCE_DIR}/ui/shared/kvalmark-icon.png)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${KVALMARK_ICON_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows-resources
  COMMAND ${Python3_EXECUTABLE} ${KVALMARK_PICTURE_TOOL} ico ${KVALMARK_ICON_FILE} ${icon_pictures}
  DEPENDS ${KVALMARK_PICTURE_TOOL} ${icon_pictures}
  VERBATIM)
add_custom_target(kvalmark_icon DEPENDS ${KVALMARK_ICON_FILE})

# Gives `target` the icon and a version block naming it `description`.
function(kvalmark_windows_resources target description)
  set(resource_name ${target})
  set(resource_description ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KVALMARK_ICON_FILE})
  add_dependencies(${target} kvalmark_icon)
endfunction()
