# What Windows shows of a program file: the program icon, made from the
# pictures in ui/shared, and the version block.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KVALMARK_PICTURE_TOOL ${PROJECT_SOURCE_DIR}/ui/shared/win32_pictures.py)
set(KVALMARK_ICON_FILE ${CMAKE_BINARY_DIR}/windows-resources/kvalmark.ico)
# 16, 24, 32 (the design itself) and 48 in 16 colours, each drawn at its size,
# and 256 for the large views.
set(icon_pictures)
foreach(picture kvalmark-icon-16 kvalmark-icon-24 kvalmark-icon kvalmark-icon-48 kvalmark-icon-256)
  list(APPEND icon_pictures ${PROJECT_SOURCE_DIR}/ui/shared/${picture}.png)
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
  get_target_property(resource_name ${target} OUTPUT_NAME)
  if(NOT resource_name)
    set(resource_name ${target})
  endif()
  set(resource_description ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${KVALMARK_ICON_FILE})
  add_dependencies(${target} kvalmark_icon)
endfunction()
