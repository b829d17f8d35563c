# The changelog of CHANGELOG.md in the forms that the packages CPack makes
# read, written by changelog.mjs under Node (Debian: nodejs).  Without Node
# the game builds and installs all the same (CHANGELOG.md itself is
# installed, and the software centre's releases are CMake's own); only the
# .deb and the RPM cannot be made with their changelogs, and cpack says so.
#   oprychy_changelog(FORMAT OUT) -- FORMAT debian or rpm; OUT is left unset
#   where Node is missing.
find_program(OPRYCHY_NODE node)
if(NOT OPRYCHY_NODE AND NOT EMSCRIPTEN AND NOT WIN32)
  message(STATUS "No node here (Debian: nodejs): cpack cannot make the .deb and the RPM with their changelogs")
endif()
function(oprychy_changelog format out)
  if(NOT OPRYCHY_NODE)
    unset(${out} PARENT_SCOPE)
    return()
  endif()
  set(file ${PROJECT_BINARY_DIR}/changelog.${format})
  execute_process(COMMAND ${OPRYCHY_NODE} ${PROJECT_SOURCE_DIR}/cmake/changelog.mjs ${format}
                          ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${file} oprychy "${OPRYCHY_PACKAGE_MAINTAINER}"
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/changelog.mjs)
  set(${out} ${file} PARENT_SCOPE)
endfunction()
