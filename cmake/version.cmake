# The version of a build, from project()'s VERSION and CHANGELOG.md:
# - where CHANGELOG.md's newest section is that release, the release itself
#   ("1.0.1");
# - where a section "## Niewydane" stands above it, what is built is on its
#   way to that release: "1.0.1~dev" and the time of the commit it is built
#   from, UTC ("1.0.1~dev20270104.172346"), so that builds of two commits
#   never share a version, and dpkg and rpm sort it after the release before
#   it and before the release it leads to.
# The commit's time is what git archive writes into cmake/commit (a source
# tarball), or else git's own, where SOURCE is the top of a git checkout;
# with neither, "~dev" alone.
#   oprychy_version(PROJECT_VERSION CHANGES SOURCE OUT)
#     CHANGES: oprychy_changelog()'s list (changelog.cmake)
#   cmake -DSOURCE=FOLDER -P version.cmake   prints the version of FOLDER
function(oprychy_version project_version changes source out)
  oprychy_changelog_releases("${changes}" releases)
  set(newest)
  if(releases)
    list(GET releases 0 newest)
    string(REGEX REPLACE " .*" "" newest "${newest}")
  endif()
  list(GET changes 0 first)
  if(NOT first STREQUAL "release:-:-")
    if(NOT newest STREQUAL project_version)
      message(FATAL_ERROR "project() says ${project_version}, but CHANGELOG.md's newest release is ${newest}: "
                          "a release is both, and a build after it has a section \"## Niewydane\" at the top")
    endif()
    set(${out} ${project_version} PARENT_SCOPE)
    return()
  endif()
  if(newest AND NOT project_version VERSION_GREATER newest)
    message(FATAL_ERROR "CHANGELOG.md has changes not yet released, but project() says ${project_version}, "
                        "not the release after ${newest}")
  endif()
  file(STRINGS "${source}/cmake/commit" time LIMIT_COUNT 1)
  if(NOT time MATCHES "^[0-9]+$")
    set(time)
    find_program(OPRYCHY_GIT git)
    mark_as_advanced(OPRYCHY_GIT)
    if(OPRYCHY_GIT)
      # (Only a checkout of these sources: a tarball unpacked inside some
      # other checkout is not its commit.)
      execute_process(COMMAND ${OPRYCHY_GIT} -C "${source}" rev-parse --show-toplevel
                      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE refused
                      RESULT_VARIABLE failed)
      if(failed AND refused MATCHES "dubious ownership")
        # (git reads no checkout of another user's: the version is said
        # without its time, and so it is said.)
        message(WARNING "git will not read the checkout ${source}, which is another user's: this build's version, "
                        "${project_version}~dev, does not tell it apart from other builds")
      endif()
      if(NOT failed)
        file(REAL_PATH "${source}" here)
        file(REAL_PATH "${top}" top)
      endif()
      if(NOT failed AND top STREQUAL here)
        # (whatever the maker's config: a signature shown is no time)
        execute_process(COMMAND ${OPRYCHY_GIT} -C "${source}" -c log.showSignature=false log -1 --no-show-signature
                                --format=%ct
                        OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        # A new commit is a new version: the build configures itself again
        # (and so do the builds for Windows, other machines and the page
        # inside it), as git moves HEAD and writes it down in HEAD's log.
        if(NOT CMAKE_SCRIPT_MODE_FILE)
          foreach(name HEAD logs/HEAD)
            execute_process(COMMAND ${OPRYCHY_GIT} -C "${source}" rev-parse --git-path ${name}
                            OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(path)
              file(REAL_PATH "${path}" path BASE_DIRECTORY "${source}")
            endif()
            if(path AND EXISTS "${path}")
              set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
            endif()
          endforeach()
        endif()
      endif()
    endif()
  endif()
  set(stamp)
  if(time MATCHES "^[0-9]+$")
    # (string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH, where it is set.)
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    set(had_epoch FALSE)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
      set(had_epoch TRUE)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${time})
    string(TIMESTAMP stamp "%Y%m%d.%H%M%S" UTC)
    if(had_epoch)
      set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    else()
      unset(ENV{SOURCE_DATE_EPOCH})
    endif()
  endif()
  set(${out} "${project_version}~dev${stamp}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT SOURCE)
    message(FATAL_ERROR "usage: cmake -DSOURCE=FOLDER -P version.cmake")
  endif()
  file(STRINGS "${SOURCE}/CMakeLists.txt" project REGEX "^project\\(oprychy VERSION " LIMIT_COUNT 1)
  string(REGEX MATCH "VERSION ([0-9.]+)" _ "${project}")
  set(project_version "${CMAKE_MATCH_1}")
  include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
  oprychy_changelog("${SOURCE}/CHANGELOG.md" changes)
  oprychy_version("${project_version}" "${changes}" "${SOURCE}" version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
endif()
