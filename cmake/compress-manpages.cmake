# Run by CPack before it packs: for a .deb, compress the manual pages the way
# Debian does (gzip -9n, no name or time stamp inside).
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE files "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  list(FILTER files INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$")
  foreach(page IN LISTS files)
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot compress ${page}")
    endif()
  endforeach()
endif()
