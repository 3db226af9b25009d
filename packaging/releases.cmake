# Reads the releases from the repository's change log (CHANGES) and makes the
# Debian changelog and the metainfo's release list from them, so that a
# release is written down once.

# The RFC 2822 date of a day, midnight UTC, as a Debian changelog wants it,
# from date(1), which also refuses a day the calendar lacks.
function(kvalmark_rfc2822_date year month day out)
  execute_process(COMMAND date -u -R -d ${year}-${month}-${day} OUTPUT_VARIABLE when
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "no date ${year}-${month}-${day}: ${error}")
  endif()
  set(${out} "${when}" PARENT_SCOPE)
endfunction()

# Writes the Debian changelog to `debian_changelog` and sets in the caller
# KVALMARK_RELEASE_DATE (the newest release's date) and
# KVALMARK_METAINFO_RELEASES (the metainfo's <release> elements).
function(kvalmark_releases changes maintainer debian_changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changes})
  file(READ ${changes} text)
  # A mark in front of every release line, to cut the text into releases
  # without taking it for a list.
  string(ASCII 30 mark)
  set(date_pattern "([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])")
  string(REGEX REPLACE "\n([0-9][0-9A-Za-z.+~]*) ${date_pattern}\n" "\n${mark}\\1 \\2-\\3-\\4\n"
         text "${text}")
  string(FIND "${text}" "${mark}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${changes} holds no release")
  endif()
  string(SUBSTRING "${text}" ${start} -1 text)

  set(debian "")
  set(releases "")
  while(NOT text STREQUAL "")
    string(SUBSTRING "${text}" 1 -1 text)
    string(FIND "${text}" "${mark}" next)
    if(next EQUAL -1)
      set(entry "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${next} entry)
      string(SUBSTRING "${text}" ${next} -1 text)
    endif()
    string(REGEX MATCH "^([^ ]+) ${date_pattern}\n" heading "${entry}")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    set(month ${CMAKE_MATCH_3})
    set(day ${CMAKE_MATCH_4})
    string(REGEX MATCH "\n\n*(.*)$" changes_text "${entry}")
    set(changes_text "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\n+$" "" changes_text "${changes_text}")
    if(NOT changes_text MATCHES "^  \\* ")
      message(FATAL_ERROR "${changes}: release ${version} lists no change")
    endif()
    if(NOT DEFINED newest)
      set(newest ${version})
      set(KVALMARK_RELEASE_DATE ${year}-${month}-${day} PARENT_SCOPE)
    else()
      string(APPEND debian "\n")
    endif()
    kvalmark_rfc2822_date(${year} ${month} ${day} when)
    string(APPEND debian "kvalmark (${version}) unstable; urgency=medium\n\n"
           "${changes_text}\n\n -- ${maintainer}  ${when}\n")
    string(APPEND releases
           "    <release version=\"${version}\" date=\"${year}-${month}-${day}\"/>\n")
  endwhile()

  if(NOT newest STREQUAL KVALMARK_VERSION)
    message(FATAL_ERROR "${changes} begins with release ${newest}, but this is "
            "${KVALMARK_VERSION}: add its entry")
  endif()
  string(REGEX REPLACE "\n$" "" releases "${releases}")
  set(KVALMARK_METAINFO_RELEASES "${releases}" PARENT_SCOPE)
  # Rewritten only when changed, so that the compressed copy is not made anew.
  file(WRITE ${debian_changelog}.new "${debian}")
  file(COPY_FILE ${debian_changelog}.new ${debian_changelog} ONLY_IF_DIFFERENT)
  file(REMOVE ${debian_changelog}.new)
endfunction()
