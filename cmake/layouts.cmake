# Where each file goes, decided here when the build is configured, in each
# layout that it is installed in:
#   install  what cmake --install puts under its prefix, as distributions
#            package it: the game in OPRYCHY_INSTALL_GAMESDIR, the rest in
#            GNUInstallDirs' folders, the project's documents by their own
#            names
#   deb      the .deb's (cpack -G DEB): the game in OPRYCHY_INSTALL_GAMESDIR,
#            the manual pages compressed, Debian's copyright and
#            changelog.gz, lintian's word on the hardened game
#   rpm      the RPM's (cpack -G RPM): the game in bin, where Fedora and
#            openSUSE keep games (unless OPRYCHY_INSTALL_GAMESDIR names a
#            folder whole), the manual pages compressed, the licence in
#            share/licenses/oprychy, the changelog in the RPM's header
#   tgz      the tarball's (cpack -G TGZ): as the install, its menu entry
#            naming the launcher by its place in the tree, and
#            share/oprychy/dodaj-do-menu, which writes its full path
#            wherever the tarball is unpacked
# Each package's layout is an install component of its own, which CPack
# packs as it is installed, changing nothing (package-config.cmake), and
# which cmake --install --component gives alone; cmake --install alone
# installs only the first.
if(WIN32 OR EMSCRIPTEN)
  set(OPRYCHY_LAYOUTS install)
else()
  set(OPRYCHY_LAYOUTS install deb rpm tgz)
endif()
# Every folder made as a distribution's own packages have it, whatever the
# umask of whoever installs or packs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# The games folder of a layout, relative to the prefix unless named whole.
#   oprychy_layout_gamesdir(LAYOUT OUT)
function(oprychy_layout_gamesdir layout out)
  set(dir ${OPRYCHY_INSTALL_GAMESDIR})
  if(layout STREQUAL "rpm" AND NOT IS_ABSOLUTE "${dir}")
    set(dir bin)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# install() in each of the layouts named (all of them, if none is), its
# arguments as install() takes them, @GAMESDIR@ in them standing for the
# layout's games folder.  (Not for install(CODE): its code is called once a
# layout by whoever writes it, with oprychy_layout_component.)
#   oprychy_install([LAYOUTS layout...] TARGETS|FILES|PROGRAMS|DIRECTORY ...)
function(oprychy_install)
  set(layouts)
  set(args ${ARGN})
  if(ARGV0 STREQUAL "LAYOUTS")
    list(POP_FRONT args)
    while(args)
      list(GET args 0 word)
      if(word MATCHES "^(TARGETS|FILES|PROGRAMS|DIRECTORY)$")
        break()
      endif()
      list(APPEND layouts ${word})
      list(POP_FRONT args)
    endwhile()
  else()
    set(layouts ${OPRYCHY_LAYOUTS})
  endif()
  foreach(layout IN LISTS layouts)
    if(NOT layout IN_LIST OPRYCHY_LAYOUTS)
      continue() # (a package that this build does not make)
    endif()
    oprychy_layout_gamesdir(${layout} dir)
    list(TRANSFORM args REPLACE "@GAMESDIR@" "${dir}" OUTPUT_VARIABLE these)
    oprychy_layout_component(${layout} component)
    install(${these} ${component})
  endforeach()
endfunction()

# The words that put an install() rule into a layout: none for the
# install, the package's own component for a package's.
#   oprychy_layout_component(LAYOUT OUT)
function(oprychy_layout_component layout out)
  if(layout STREQUAL "install")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} COMPONENT ${layout} EXCLUDE_FROM_ALL PARENT_SCOPE)
  endif()
endfunction()
