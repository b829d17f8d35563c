# Installing, and the packages that CPack makes of it:
#   cpack -G DEB, RPM or TGZ in a Linux build (for the machine it is built
#   for, named in machines.txt), cpack -G ZIP in a Windows build, and cpack
#   in a browser build: the page's folder as a zip.
set(CPACK_PACKAGE_NAME oprychy)
set(CPACK_PACKAGE_VERSION ${OPRYCHY_VERSION})
set(CPACK_PACKAGE_VENDOR oprychy)
set(CPACK_PACKAGE_CONTACT ${OPRYCHY_PACKAGE_MAINTAINER})
# Every tarball and zip packed again in the order of its names, and the
# .deb's symbols (.ddeb) as Debian packs them: after-packing.cmake.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/after-packing.cmake)

if(EMSCRIPTEN)
  # The page's folder is all there is (web/CMakeLists.txt).
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME web)
  include(CPack)
  return()
endif()

# The game where games go, its manual page beside the others, and the
# changelog and the copyright where a distribution keeps them: in each
# layout (layouts.cmake) as it keeps them.
oprychy_install(TARGETS oprychy RUNTIME DESTINATION @GAMESDIR@)
if(NOT WIN32)
  # In the .deb and the RPM, the compiler's notes (.comment) taken out of
  # the game, as the distributions' own tools do.
  foreach(layout deb rpm)
    if(NOT CMAKE_OBJCOPY)
      break()
    endif()
    oprychy_layout_gamesdir(${layout} dir)
    oprychy_layout_component(${layout} component)
    install(CODE "
      set(game \"${dir}/oprychy\")
      if(NOT IS_ABSOLUTE \"\${game}\")
        set(game \"\${CMAKE_INSTALL_PREFIX}/\${game}\")
      endif()
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\$ENV{DESTDIR}\${game}\"
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"cannot take the notes out of \$ENV{DESTDIR}\${game}\")
      endif()
    " ${component})
  endforeach()
  # The manual page in English where man looks first, and in Polish where it
  # looks in a Polish locale; each with the version and the date of the
  # newest release.  The .deb and the RPM have them compressed, as the
  # distributions do (gzip -9n: no name or time stamp inside).
  oprychy_changelog_releases("${OPRYCHY_CHANGES}" releases)
  list(GET releases 0 newest)
  string(REGEX REPLACE "^[^ ]+ " "" DATE "${newest}")
  set(VERSION ${OPRYCHY_VERSION})
  configure_file(man/oprychy.6 ${PROJECT_BINARY_DIR}/man/man6/oprychy.6 @ONLY)
  configure_file(man/oprychy.pl.6 ${PROJECT_BINARY_DIR}/man/pl/man6/oprychy.6 @ONLY)
  #   oprychy_gzip(FILE): FILE.gz beside it
  function(oprychy_gzip file)
    execute_process(COMMAND gzip -9nc "${file}" OUTPUT_FILE "${file}.gz" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip cannot compress ${file}")
    endif()
  endfunction()
  foreach(pages man6 pl/man6)
    oprychy_gzip(${PROJECT_BINARY_DIR}/man/${pages}/oprychy.6)
    oprychy_install(LAYOUTS install tgz FILES ${PROJECT_BINARY_DIR}/man/${pages}/oprychy.6
                    DESTINATION ${CMAKE_INSTALL_MANDIR}/${pages})
    oprychy_install(LAYOUTS deb rpm FILES ${PROJECT_BINARY_DIR}/man/${pages}/oprychy.6.gz
                    DESTINATION ${CMAKE_INSTALL_MANDIR}/${pages})
  endforeach()
  # The project's own documents under their own names, in the install and
  # the tarball: a distribution's copyright and changelog files are its own.
  oprychy_install(LAYOUTS install tgz FILES CHANGELOG.md COPYRIGHT DESTINATION ${CMAKE_INSTALL_DOCDIR})
  foreach(form debian rpm)
    oprychy_changelog_form("${OPRYCHY_CHANGES}" ${form} text oprychy "${OPRYCHY_PACKAGE_MAINTAINER}" ${OPRYCHY_VERSION})
    set(${form}_changelog ${PROJECT_BINARY_DIR}/changelog.${form})
    file(WRITE ${${form}_changelog} "${text}")
  endforeach()
  # The .deb's, as Debian's own: the copyright in Debian's machine-readable
  # form, the COPYRIGHT file's words as its licence; the changelog in
  # Debian's form, compressed.
  file(READ COPYRIGHT words)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/COPYRIGHT)
  string(REGEX MATCH "\nCopyright ([^\n]*[^.\n])\\.?\n" _ "${words}")
  set(holders "${CMAKE_MATCH_1}")
  string(STRIP "${words}" words)
  string(REGEX REPLACE "\n\n" "\n.\n" words "${words}")
  string(REGEX REPLACE "\n" "\n " words "${words}")
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/deb)
  file(WRITE ${PROJECT_BINARY_DIR}/deb/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: oprychy\n"
       "Source: ${OPRYCHY_HOMEPAGE}\n\n"
       "Files: *\n"
       "Copyright: ${holders}\n"
       "License: ${OPRYCHY_LICENSE}\n"
       " ${words}\n")
  file(COPY_FILE ${debian_changelog} ${PROJECT_BINARY_DIR}/deb/changelog)
  oprychy_gzip(${PROJECT_BINARY_DIR}/deb/changelog)
  oprychy_install(LAYOUTS deb FILES ${PROJECT_BINARY_DIR}/deb/copyright ${PROJECT_BINARY_DIR}/deb/changelog.gz
                  DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The RPM's licence in share/licenses, its changelog in its own header.
  oprychy_install(LAYOUTS rpm FILES COPYRIGHT DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/oprychy RENAME copyright)
  # Lintian counts the C library calls of the C++ runtime that is linked
  # into the game, which is not built fortified, and finds no fortified
  # call: the game's own code is fortified (-D_FORTIFY_SOURCE=2) and calls
  # no C library function that has a fortified form.
  # (The .deb is installed under /usr, as Debian's packages are.)
  if(oprychy_hardened)
    oprychy_layout_gamesdir(deb dir)
    if(NOT IS_ABSOLUTE "${dir}")
      set(dir /usr/${dir})
    endif()
    string(REGEX REPLACE "^/" "" game "${dir}/oprychy")
    file(WRITE ${PROJECT_BINARY_DIR}/deb/lintian-overrides
         "# The C++ runtime linked into the game is not fortified; the game's own code is.\n"
         "oprychy: hardening-no-fortify-functions [${game}]\n")
    oprychy_install(LAYOUTS deb FILES ${PROJECT_BINARY_DIR}/deb/lintian-overrides
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME oprychy)
  endif()
endif()

# In English, as Debian and Fedora ask of a package's description (the
# software centre has the Polish too: the metainfo).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Run from the thugs: a text game in Polish for the console")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Three thugs stand before you, and each turn you choose one to fight to\n"
       "the death. Beat him and his weapon is yours, maybe a medkit too, but his\n"
       "stronger friend steps in to avenge him. The game cannot be won: what\n"
       "counts is how long you hold out. It speaks Polish, plays in a terminal\n"
       "and has an entry in the app menu.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # One folder, oprychy-VERSION, so that "Extract all" into Downloads puts
  # the game in a folder of its own.
  # (The folder is the games folder of a Windows build.)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR "DEB;TGZ")
# Debian's and RPM's names for the machine the game is built for, so that a
# cross build is packed for its own machine, not for this one; the tarball
# carries the machine in its name too.
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)
# (A machine outside the table is packed as CPack names it: by dpkg's and
# rpm's word for this one.)
oprychy_this_machine(machine)
if(machine)
  oprychy_machine(${machine} machine)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${machine})
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${machine_rpm})
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${machine_tarball})
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${OPRYCHY_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OPRYCHY_HOMEPAGE})
set(CPACK_RPM_PACKAGE_URL ${OPRYCHY_HOMEPAGE})
# The C library that the game needs, as dpkg-shlibdeps finds it where the
# game is built: done at packing time (package-config.cmake), for a cross
# build in the cross compiler's C library, and through OPRYCHY_PACK_RUNNER
# (a command that runs the rest in the root the game was built in) when that
# is set.
set(OPRYCHY_PACK_RUNNER "" CACHE STRING "A command that runs what packing needs where the game was built")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_OPRYCHY_GAME ${PROJECT_BINARY_DIR}/oprychy)
set(CPACK_OPRYCHY_PACK_RUNNER ${OPRYCHY_PACK_RUNNER})
if(CMAKE_CROSSCOMPILING)
  set(CPACK_OPRYCHY_CROSS_LIBDIR /usr/${OPRYCHY_CROSS_TRIPLET}/lib)
endif()

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_GROUP Amusements/Games)
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RPM_PACKAGE_LICENSE "${OPRYCHY_LICENSE}")
set(CPACK_PACKAGE_RELOCATABLE OFF) # an RPM that installs where it says
# The same bytes from two builds of one tree (SOURCE_DATE_EPOCH, which
# dist/make sets from the last commit): the build's time and host, and the
# files' times, are that date's, not the packing's.
string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${OPRYCHY_PACKAGE_MAINTAINER}\n"
       "%define _buildhost reproducible\n"
       "%define use_source_date_epoch_as_buildtime 1\n"
       "%define clamp_mtime_to_source_date_epoch 1")
if(NOT WIN32)
  set(CPACK_RPM_CHANGELOG_FILE ${rpm_changelog})
endif()
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/oprychy/copyright")
# The folders that the system owns are not the game's.
set(system_dirs /usr/bin /usr/share/man /usr/share/man/man6 /usr/share/man/pl /usr/share/man/pl/man6 /usr/share/doc
    /usr/share/licenses /usr/share/applications
    /usr/share/metainfo /usr/share/icons /usr/share/icons/hicolor /usr/share/icons/hicolor/scalable
    /usr/share/icons/hicolor/scalable/apps)
foreach(size IN LISTS icon_sizes)
  list(APPEND system_dirs /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${system_dirs})

# Each package of its own layout, as installed (package-config.cmake).
set(CPACK_OPRYCHY_BUILD ${PROJECT_BINARY_DIR})
# (And, where the game has its symbols, those of the .deb and the RPM come
# apart in packages of their own: package-config.cmake.)
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  set(CPACK_OPRYCHY_SYMBOLS ON)
  set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
  set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-config.cmake)
include(CPack)
