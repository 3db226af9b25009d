# What Windows shows of a program file: the program icon, made from the
# pictures in ui/shared, and the version block.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KVALMARK_PICTURE_TOOL ${PROJECT_SOURCE_DIR}/ui/shared/win32_pictures.py)

# An ICO of the icon drawn as ui/shared/PICTURE*.png: 16, 24, 32 (the design
# itself) and 48 in 16 colours, each drawn at its size, and 256 for the large
# views; FILE names it, a target of the same name without .ico makes it.
function(kvalmark_windows_icon file picture)
  set(pictures)
  foreach(size -16 -24 "" -48 -256)
    list(APPEND pictures ${PROJECT_SOURCE_DIR}/ui/shared/${picture}${size}.png)
  endforeach()
  get_filename_component(name ${file} NAME_WE)
  add_custom_command(
    OUTPUT ${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows-resources
    COMMAND ${Python3_EXECUTABLE} ${KVALMARK_PICTURE_TOOL} ico ${file} ${pictures}
    DEPENDS ${KVALMARK_PICTURE_TOOL} ${pictures}
    VERBATIM)
  add_custom_target(${name}_icon DEPENDS ${file})
endfunction()
set(KVALMARK_ICON_FILE ${CMAKE_BINARY_DIR}/windows-resources/kvalmark.ico)
set(KVALMARK_GAMES_ICON_FILE ${CMAKE_BINARY_DIR}/windows-resources/kvalmark-games.ico)
kvalmark_windows_icon(${KVALMARK_ICON_FILE} kvalmark-icon)
kvalmark_windows_icon(${KVALMARK_GAMES_ICON_FILE} kvalmark-games-icon)

# Gives `target` the icon ICON (kvalmark's where none is named) and a version
# block naming it `description`.
function(kvalmark_windows_resources target description)
  set(resource_icon ${KVALMARK_ICON_FILE})
  if(ARGC GREATER 2)
    set(resource_icon ${ARGV2})
  endif()
  get_target_property(resource_name ${target} OUTPUT_NAME)
  if(NOT resource_name)
    set(resource_name ${target})
  endif()
  set(resource_description ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${resource_icon})
  get_filename_component(icon_name ${resource_icon} NAME_WE)
  add_dependencies(${target} ${icon_name}_icon)
endfunction()
