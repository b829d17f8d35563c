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
# changelog and the copyright where a distribution keeps them.
install(TARGETS oprychy RUNTIME DESTINATION ${OPRYCHY_INSTALL_GAMESDIR})
if(NOT WIN32)
  # The manual page in English where man looks first, and in Polish where it
  # looks in a Polish locale; each with the version and the date of the
  # newest release.
  oprychy_changelog_releases("${OPRYCHY_CHANGES}" releases)
  list(GET releases 0 newest)
  string(REGEX REPLACE "^[^ ]+ " "" DATE "${newest}")
  set(VERSION ${OPRYCHY_VERSION})
  configure_file(man/oprychy.6 ${PROJECT_BINARY_DIR}/man/man6/oprychy.6 @ONLY)
  configure_file(man/oprychy.pl.6 ${PROJECT_BINARY_DIR}/man/pl/man6/oprychy.6 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/man6/oprychy.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${PROJECT_BINARY_DIR}/man/pl/man6/oprychy.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man6)
  # The project's own documents under their own names: a distribution's
  # copyright and changelog files are its own.  The .deb and the RPM that
  # CPack makes get theirs when they are packed (before-packing.cmake), as
  # Debian and RPM read them, made from these two.
  install(FILES CHANGELOG.md COPYRIGHT DESTINATION ${CMAKE_INSTALL_DOCDIR})
  foreach(form debian rpm)
    oprychy_changelog_form("${OPRYCHY_CHANGES}" ${form} text oprychy "${OPRYCHY_PACKAGE_MAINTAINER}" ${OPRYCHY_VERSION})
    set(${form}_changelog ${PROJECT_BINARY_DIR}/changelog.${form})
    file(WRITE ${${form}_changelog} "${text}")
  endforeach()
  set(CPACK_OPRYCHY_DEBIAN_CHANGELOG "${debian_changelog}")
  set(CPACK_OPRYCHY_HOMEPAGE ${OPRYCHY_HOMEPAGE})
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

# Before packing: the manual page and the changelog compressed as Debian
# keeps them, the compiler's notes taken out of the game, in an RPM the game
# moved to /usr/bin, where Fedora and openSUSE keep games, and in a .deb the
# word to lintian on the hardened game.
set(CPACK_OPRYCHY_OBJCOPY ${CMAKE_OBJCOPY})
# (And, where the game has its symbols, those of the .deb and the RPM come
# apart in packages of their own: package-config.cmake.)
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  set(CPACK_OPRYCHY_SYMBOLS ON)
  set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
  set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
endif()
set(CPACK_OPRYCHY_HARDENED ${oprychy_hardened})
set(CPACK_OPRYCHY_GAMESDIR ${OPRYCHY_INSTALL_GAMESDIR})
set(CPACK_OPRYCHY_TARBALL_MENU_SCRIPT ${OPRYCHY_TARBALL_MENU_SCRIPT})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/before-packing.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-config.cmake)
include(CPack)
