# The documents a Debian package carries besides the program, made at
# configure time in build/packaging/ and installed with the program:
#
#   share/doc/ombrel/copyright         the terms, in the machine-readable
#                                      format, with the agreement's text
#   share/doc/ombrel/changelog.gz      packaging/changelog (a native
#                                      package: no changelog.Debian)
#   share/man/man1/*.1.gz              the manual pages of the launchers
#
# Compressed with gzip -9n, as Debian wants: no name and no time in the
# header, so the same sources give the same bytes.
#
# Needs OMBREL_RELEASE_DATE (cmake/OmbrelInstall.cmake).

# The contact of the package (its Maintainer field) and of the copyright file.
set(OMBREL_PACKAGE_MAINTAINER "Ombrel developers <ombrel@velmor.org>")
string(SUBSTRING "${OMBREL_RELEASE_DATE}" 0 4 OMBREL_COPYRIGHT_YEAR)

set(_ombrel_docs ${CMAKE_BINARY_DIR}/packaging)

function(_ombrel_gzip source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}"
    RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()

# The agreement's text as the copyright file's licence: the RTF the program
# shows, its paragraphs as plain text lines wrapped at 78 columns, each line
# indented by one space and the empty line between paragraphs written " .". The RTF is a simple
# one (paragraphs, bold, font sizes); anything else left in it stops the
# configuration rather than put RTF code into the copyright file.
function(_ombrel_rtf_to_copyright_text rtf out_var)
  file(READ "${rtf}" text)
  string(REGEX REPLACE "{\\\\(fonttbl|colortbl)[^\n]*\n" "" text "${text}")
  string(REGEX REPLACE "\\\\par([^a-z])" "\n\\1" text "${text}")
  string(REGEX REPLACE "\\\\[a-z]+-?[0-9]* ?" "" text "${text}")
  string(REPLACE "{" "" text "${text}")
  string(REPLACE "}" "" text "${text}")
  if(text MATCHES "\\\\")
    message(FATAL_ERROR "${rtf} holds RTF that the copyright file cannot show")
  endif()
  # Words and line ends; the ";" of the text must not split the list.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REGEX MATCHALL "[^ \n]+|\n" tokens "${text}")
  set(result "")
  set(line "")
  set(ends 0)
  foreach(token IN LISTS tokens)
    if(token STREQUAL "\n")
      math(EXPR ends "${ends} + 1")
      continue()
    endif()
    # One line end is only the RTF source's own wrap; \par makes two.
    if(ends GREATER 1 AND NOT line STREQUAL "")
      string(APPEND result " ${line}\n .\n")
      set(line "")
    endif()
    set(ends 0)
    string(LENGTH "${line} ${token}" length)
    if(line STREQUAL "")
      set(line "${token}")
    elseif(length GREATER 78)
      string(APPEND result " ${line}\n")
      set(line "${token}")
    else()
      string(APPEND line " ${token}")
    endif()
  endforeach()
  if(NOT line STREQUAL "")
    string(APPEND result " ${line}")
  endif()
  string(REPLACE "<semicolon>" ";" result "${result}")
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

_ombrel_rtf_to_copyright_text(${PROJECT_SOURCE_DIR}/src/settings/resources/eula.rtf
  OMBREL_EULA_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/settings/resources/eula.rtf)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${_ombrel_docs}/copyright @ONLY)

configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${_ombrel_docs}/changelog COPYONLY)
_ombrel_gzip(${_ombrel_docs}/changelog ${_ombrel_docs}/changelog.gz)

set(_ombrel_man_pages "")
foreach(page tarnwick.1 ombrel-k4sim.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page} ${_ombrel_docs}/man/${page} @ONLY)
  _ombrel_gzip(${_ombrel_docs}/man/${page} ${_ombrel_docs}/man/${page}.gz)
  list(APPEND _ombrel_man_pages ${_ombrel_docs}/man/${page}.gz)
endforeach()

install(FILES ${_ombrel_docs}/copyright ${_ombrel_docs}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ombrel)
install(FILES ${_ombrel_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
