# Install rules in the layout of a packaged program:
#
#   lib/ombrel/                 the program folder: Tarnwick, k4sim and every
#                               file that lies beside the executable
#   bin/tarnwick                -> ../lib/ombrel/Tarnwick
#   bin/ombrel-k4sim            -> ../lib/ombrel/k4sim
#   share/applications/         the menu entry
#   share/mime/packages/        the capture's file type
#   share/icons/hicolor/...     the icon
#   share/metainfo/             the AppStream metadata
#   share/doc/ombrel/, share/man/man1/
#                               the copyright, the changelog and the manual
#                               pages (cmake/OmbrelDebianDocs.cmake)
#
# The launchers are relative links, so the tree can be installed under any
# prefix (or DESTDIR) and the running program, which finds its folder through
# the link, still finds the files beside it.

include(GNUInstallDirs)

# The component id of the desktop entry and the metadata.
set(OMBREL_APP_ID org.velmor.ombrel)
# The date of the release named by the project version; change them together.
set(OMBREL_RELEASE_DATE 2026-12-21)
set(OMBREL_PROGRAM_DIR lib/ombrel CACHE STRING "Program folder under the prefix")

# Files that lie beside the executable in the program folder, as they do in
# the build's bin/ folder: the help documents the build writes there.
set(OMBREL_PROGRAM_FILES
  "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/S-Meter Help.rtf"
  "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Tarnwick_Quickstart.rtf"
)

install(TARGETS Tarnwick k4sim RUNTIME DESTINATION ${OMBREL_PROGRAM_DIR})
# A stripped install (the package's) also drops the compiler's notes, as
# Debian's own packaging does: nothing runs or debugs with them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(exe Tarnwick k4sim)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OMBREL_PROGRAM_DIR}/\${exe}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
if(OMBREL_PROGRAM_FILES)
  install(FILES ${OMBREL_PROGRAM_FILES} DESTINATION ${OMBREL_PROGRAM_DIR})
endif()

# The links are made in the build tree and installed as links.
file(RELATIVE_PATH _ombrel_bin_to_program
  "/${CMAKE_INSTALL_BINDIR}" "/${OMBREL_PROGRAM_DIR}")
set(_ombrel_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_ombrel_links})
foreach(pair "tarnwick:Tarnwick" "ombrel-k4sim:k4sim")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 _link)
  list(GET pair 1 _target)
  file(CREATE_LINK "${_ombrel_bin_to_program}/${_target}" "${_ombrel_links}/${_link}" SYMBOLIC)
  install(FILES "${_ombrel_links}/${_link}" DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${OMBREL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Debian's shared-mime-info and desktop-file-utils watch these folders with
# dpkg triggers, so the package needs no scripts of its own to make the
# system's file type and menu databases know it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${OMBREL_APP_ID}.mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${OMBREL_APP_ID}.xml)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ombrel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${OMBREL_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/${OMBREL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${OMBREL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

include(${CMAKE_CURRENT_LIST_DIR}/OmbrelDebianDocs.cmake)

# What the install test expects in the program folder besides the two
# executables, one file name a line.
set(_ombrel_program_file_names "")
foreach(file IN LISTS OMBREL_PROGRAM_FILES)
  get_filename_component(_name "${file}" NAME)
  string(APPEND _ombrel_program_file_names "${_name}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/program-files.txt "${_ombrel_program_file_names}")
