# Run by CPack before it packs.  Compress the manual pages the way the
# distributions do (gzip -9n: no name or time stamp inside), and for a .deb
# the changelog too.
# For a .deb and an .rpm, take the compiler's notes (.comment) out of the
# game, as the distributions' own tools do.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
  file(GLOB_RECURSE files "${root}/*")
  if(CPACK_GENERATOR STREQUAL "DEB")
    list(FILTER files INCLUDE REGEX "(/man/man[1-9]/[^/]+\\.[1-9]|/share/doc/[^/]+/changelog)$")
  else()
    list(FILTER files INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$")
  endif()
  foreach(file IN LISTS files)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot compress ${file}")
    endif()
  endforeach()
endif()
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$" AND CPACK_OPRYCHY_OBJCOPY)
  file(GLOB_RECURSE games "${root}/*/${CPACK_OPRYCHY_GAMESDIR}/*")
  foreach(game IN LISTS games)
    execute_process(COMMAND "${CPACK_OPRYCHY_OBJCOPY}" --remove-section=.comment "${game}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot take the notes out of ${game}")
    endif()
  endforeach()
endif()
