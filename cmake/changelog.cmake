# The changelog of CHANGELOG.md in the forms that the packages CPack makes
# read, written by changelog.mjs under Node (Debian: nodejs).  Without Node
# the game builds and installs all the same (CHANGELOG.md itself is
# installed, and the software centre's releases are CMake's own); only the
# .deb and the RPM cannot be made with their changelogs, and cpack says so.
# A Node older than the project's scripts ask for (Debian 11's and Ubuntu
# 22.04's 12, which lacks Array.prototype.at) counts as none, and configure
# says so: OPRYCHY_NODE is then not found, for the tests too.
#   oprychy_changelog(FORMAT OUT) -- FORMAT debian or rpm; OUT is left unset
#   where Node is missing.
set(OPRYCHY_NODE_OLDEST 18) # (Debian 12's; node --test, which tests the changelogs, is 18's)
find_program(OPRYCHY_NODE node)
if(OPRYCHY_NODE)
  execute_process(COMMAND ${OPRYCHY_NODE} --version OUTPUT_VARIABLE node_version RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "^v" "" node_version "${node_version}")
  if(failed OR NOT node_version MATCHES "^[0-9]+[.]" OR node_version VERSION_LESS OPRYCHY_NODE_OLDEST)
    message(STATUS "${OPRYCHY_NODE} is node ${node_version}, too old (${OPRYCHY_NODE_OLDEST} or newer "
                   "runs the project's scripts): counted as no node")
    set(OPRYCHY_NODE OPRYCHY_NODE-NOTFOUND CACHE FILEPATH "Node ${OPRYCHY_NODE_OLDEST} or newer" FORCE)
  endif()
endif()
if(NOT OPRYCHY_NODE AND NOT EMSCRIPTEN AND NOT WIN32)
  message(STATUS "No node ${OPRYCHY_NODE_OLDEST} or newer here (Debian: nodejs): cpack cannot make the .deb "
                 "and the RPM with their changelogs")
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
