# Run by CPack before it packs.  Compress the manual pages the way the
# distributions do (gzip -9n: no name or time stamp inside).
# For a .deb and an .rpm, take the compiler's notes (.comment) out of the
# game, as the distributions' own tools do.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
  file(GLOB_RECURSE files "${root}/*")
  list(FILTER files INCLUDE REGEX "/man/([^/]+/)?man[1-9]/[^/]+\\.[1-9]$")
  foreach(file IN LISTS files)
    if(IS_SYMLINK "${file}")
      # Another name for a page: the link now leads to the compressed page.
      file(READ_SYMLINK "${file}" target)
      file(REMOVE "${file}")
      file(CREATE_LINK "${target}.gz" "${file}.gz" SYMBOLIC)
      continue()
    endif()
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot compress ${file}")
    endif()
  endforeach()
endif()
if(CPACK_GENERATOR MATCHES "^(DEB|RPM)$" AND CPACK_OPRYCHY_OBJCOPY)
  file(GLOB_RECURSE games "${root}/*/${CPACK_OPRYCHY_GAMESDIR}/*")
  foreach(game IN LISTS games)
    # The game, not the launcher beside it, which is a shell script.
    file(READ "${game}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
      continue()
    endif()
    execute_process(COMMAND "${CPACK_OPRYCHY_OBJCOPY}" --remove-section=.comment "${game}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot take the notes out of ${game}")
    endif()
  endforeach()
endif()
# Fedora and openSUSE keep games in /usr/bin, with every other program.
# (Unless the game is there already, or in a folder of its own named whole.)
# The menu entry then starts the launcher there.
set(prefix "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
function(menu_entries_start launcher)
  file(GLOB entries "${prefix}/share/applications/*.desktop")
  foreach(entry IN LISTS entries)
    file(READ "${entry}" text)
    string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${launcher}" text "${text}")
    file(WRITE "${entry}" "${text}")
  endforeach()
endfunction()
if(CPACK_GENERATOR STREQUAL "RPM" AND NOT CPACK_OPRYCHY_GAMESDIR STREQUAL "bin"
   AND NOT IS_ABSOLUTE "${CPACK_OPRYCHY_GAMESDIR}")
  file(GLOB games "${prefix}/${CPACK_OPRYCHY_GAMESDIR}/*")
  file(MAKE_DIRECTORY "${prefix}/bin")
  foreach(game IN LISTS games)
    get_filename_component(name "${game}" NAME)
    file(RENAME "${game}" "${prefix}/bin/${name}")
  endforeach()
  file(REMOVE_RECURSE "${prefix}/${CPACK_OPRYCHY_GAMESDIR}")
  menu_entries_start(${CPACK_PACKAGING_INSTALL_PREFIX}/bin/oprychy-okno)
endif()
# The tarball's menu entry names the launcher by its place in the tarball;
# share/oprychy/dodaj-do-menu writes its full path, wherever the tarball is
# unpacked.  The packages know their place, and need no such script.
if(CPACK_GENERATOR STREQUAL "TGZ")
  menu_entries_start(${CPACK_OPRYCHY_GAMESDIR}/oprychy-okno)
  if(CPACK_OPRYCHY_TARBALL_MENU_SCRIPT)
    file(INSTALL "${CPACK_OPRYCHY_TARBALL_MENU_SCRIPT}" DESTINATION "${prefix}/share/oprychy"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endif()
# A .deb's documents as Debian's own: the copyright in Debian's
# machine-readable form, the COPYRIGHT file's words as its licence; the
# changelog in Debian's form, compressed.
set(doc "${prefix}/share/doc/oprychy")
if(CPACK_GENERATOR STREQUAL "DEB")
  file(READ "${doc}/COPYRIGHT" words)
  string(REGEX MATCH "\nCopyright ([^\n]*[^.\n])\\.?\n" _ "${words}")
  set(holders "${CMAKE_MATCH_1}")
  string(STRIP "${words}" words)
  string(REGEX REPLACE "\n\n" "\n.\n" words "${words}")
  string(REGEX REPLACE "\n" "\n " words "${words}")
  file(WRITE "${doc}/copyright"
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: oprychy\n"
       "Source: ${CPACK_OPRYCHY_HOMEPAGE}\n\n"
       "Files: *\n"
       "Copyright: ${holders}\n"
       "License: ${CPACK_RPM_PACKAGE_LICENSE}\n"
       " ${words}\n")
  execute_process(COMMAND gzip -9n OUTPUT_FILE "${doc}/changelog.gz" INPUT_FILE "${CPACK_OPRYCHY_DEBIAN_CHANGELOG}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress the .deb's changelog")
  endif()
  file(REMOVE "${doc}/COPYRIGHT" "${doc}/CHANGELOG.md")
endif()
# An RPM keeps its licence in /usr/share/licenses and its changelog in its
# own header.
if(CPACK_GENERATOR STREQUAL "RPM")
  file(MAKE_DIRECTORY "${prefix}/share/licenses/oprychy")
  file(RENAME "${doc}/COPYRIGHT" "${prefix}/share/licenses/oprychy/copyright")
  file(REMOVE "${doc}/CHANGELOG.md")
  file(GLOB left "${doc}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${doc}")
  endif()
endif()
# Lintian counts the C library calls of the C++ runtime that is linked into
# the game, which is not built fortified, and finds no fortified call: the
# game's own code is fortified (-D_FORTIFY_SOURCE=2) and calls no C library
# function that has a fortified form.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_OPRYCHY_HARDENED)
  set(prefix "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
  string(REGEX REPLACE "^/" "" game "${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_OPRYCHY_GAMESDIR}/oprychy")
  file(WRITE "${prefix}/share/lintian/overrides/oprychy"
       "# The C++ runtime linked into the game is not fortified; the game's own code is.\n"
       "oprychy: hardening-no-fortify-functions [${game}]\n")
endif()
# Every entry as a distribution's own packages have it, 0755 for folders
# and programs and 0644 for the rest, whatever the umask of whoever packs.
execute_process(COMMAND chmod -R u+rwX,go+rX,go-w "${root}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot set the modes of what is packed")
endif()
