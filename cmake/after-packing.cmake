# Run by CPack once it has packed, before it puts the packages in place.
# For a tarball or a zip:  CPack's archives list a folder's files in the order
# the file system happens to give them, and a tarball records whoever packed
# it; packed again here, every entry comes in the order of its name and a
# tarball's belong to root, so one tree gives the same bytes on any file
# system and by any user.  (The times are SOURCE_DATE_EPOCH's where it is
# set, as CPack's own are.)
#
# For a .deb: CPack's package of the game's symbols (.ddeb) lists them in
# its md5sums by the folder they were packed in, which dpkg cannot check
# and which differs from one build folder to the next.  It is packed again
# by dpkg-deb, as Debian packs its own: md5sums by the installed names, the
# symbols not executable, the documents those of oprychy, which it depends
# on.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT ddeb MATCHES "\\.ddeb$")
      continue()
    endif()
    find_program(dpkg_deb dpkg-deb)
    if(NOT dpkg_deb)
      message(FATAL_ERROR "the package of the game's symbols needs dpkg-deb")
    endif()
    set(split "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-dbgsym")
    set(tree "${split}.tree")
    file(REMOVE_RECURSE "${tree}")
    file(MAKE_DIRECTORY "${tree}/DEBIAN" "${tree}/usr/share/doc")
    file(COPY "${split}/usr" DESTINATION "${tree}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(READ "${split}/control" control)
    string(STRIP "${control}" control)
    file(WRITE "${tree}/DEBIAN/control" "${control}\n")
    file(CREATE_LINK oprychy "${tree}/usr/share/doc/oprychy-dbgsym" SYMBOLIC)
    file(GLOB_RECURSE symbols RELATIVE "${tree}" "${tree}/usr/lib/debug/*")
    list(SORT symbols)
    set(sums)
    foreach(file IN LISTS symbols)
      file(MD5 "${tree}/${file}" sum)
      string(APPEND sums "${sum}  ${file}\n")
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
    # (0755 and 0644, as the .deb's own, whatever the umask.)
    execute_process(COMMAND chmod -R u+rwX,go+rX,go-w "${tree}")
    execute_process(COMMAND "${dpkg_deb}" --root-owner-group -Zxz --build "${tree}" "${ddeb}"
                    OUTPUT_QUIET RESULT_VARIABLE failed)
    file(REMOVE_RECURSE "${tree}")
    if(failed)
      message(FATAL_ERROR "dpkg-deb cannot pack ${ddeb}")
    endif()
  endforeach()
  return()
endif()
if(NOT CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
  return()
endif()
# What the archive holds: the package's own top folder, or what is in it.
if(CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
  get_filename_component(base "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
  get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${base}" "${base}/${top}/*")
  list(APPEND entries "${top}")
else()
  set(base "${CPACK_TEMPORARY_DIRECTORY}")
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${base}" "${base}/*")
endif()
list(SORT entries)
list(GET CPACK_PACKAGE_FILES 0 archive)
set(list "${archive}.entries")

if(CPACK_GENERATOR STREQUAL "TGZ")
  # GNU tar, which names root as the owner and takes the list as it is.
  list(JOIN entries "\n" text)
  file(WRITE "${list}" "${text}\n")
  set(times)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(times "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
  endif()
  execute_process(
    COMMAND tar --create --file=- --format=gnu --no-recursion --owner=root:0 --group=root:0 ${times}
            --directory=${base} --verbatim-files-from --files-from=${list}
    COMMAND gzip -9n
    OUTPUT_FILE "${archive}"
    RESULTS_VARIABLE failed)
else()
  # A zip's folders come with their files: only the files are named, as a
  # folder named would bring its files in the file system's order.
  set(files)
  foreach(entry IN LISTS entries)
    if(IS_SYMLINK "${base}/${entry}" OR NOT IS_DIRECTORY "${base}/${entry}")
      list(APPEND files "${entry}")
    endif()
  endforeach()
  list(JOIN files "\n" text)
  file(WRITE "${list}" "${text}\n")
  # (A zip keeps local times: they are UTC's, in any time zone.)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
                          "${CMAKE_COMMAND}" -E tar cf "${archive}" --format=zip "--files-from=${list}"
                  WORKING_DIRECTORY "${base}" RESULTS_VARIABLE failed)
endif()
file(REMOVE "${list}")
if(NOT failed MATCHES "^0(;0)*$")
  message(FATAL_ERROR "cannot pack ${archive} again in the order of its names: ${failed}")
endif()
