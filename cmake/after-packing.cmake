# Run by CPack once it has packed, before it puts the packages in place.
# For a tarball or a zip:  CPack's archives list a folder's files in the order
# the file system happens to give them, and a tarball records whoever packed
# it; packed again here, every entry comes in the order of its name and a
# tarball's belong to root, its top folder writable by its owner alone, so
# one tree gives the same bytes on any file system, by any user, under any
# umask.  (The times are SOURCE_DATE_EPOCH's where it is set, as CPack's own
# are.)
#
# For a .deb: CPack's package of the game's symbols (.ddeb) lists them in
# its md5sums by the folder they were packed in, which dpkg cannot check
# and which differs from one build folder to the next.  It is packed again
# by dpkg-deb, as Debian packs its own: md5sums by the installed names, the
# symbols not executable, the documents those of oprychy, which it depends
# on.  And CPack gives each member of a .deb's ar archive the mode that
# the umask gave its file (100664 under umask 002): every member is made
# 100644 here, as dpkg-deb has them, so that a .deb is the same bytes
# under any umask.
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
  # An ar archive: "!<arch>\n", then each member's header of 60 bytes (its
  # mode in octal at byte 40, eight bytes wide; its size in decimal at byte
  # 48, ten wide), its bytes, and one byte more where their number is odd.
  foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    file(READ "${deb}" magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
      message(FATAL_ERROR "${deb} is no ar archive")
    endif()
    file(SIZE "${deb}" size)
    set(mode "${deb}.mode")
    file(WRITE "${mode}" "100644  ")
    set(offset 8)
    while(offset LESS size)
      file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
      string(SUBSTRING "${header}" 48 10 length)
      string(STRIP "${length}" length)
      if(NOT length MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${deb} has a member of no size at byte ${offset}")
      endif()
      math(EXPR at "${offset} + 40")
      execute_process(COMMAND dd "if=${mode}" "of=${deb}" bs=1 seek=${at} count=8 conv=notrunc
                      RESULT_VARIABLE failed ERROR_QUIET)
      if(failed)
        message(FATAL_ERROR "dd cannot give the members of ${deb} their mode")
      endif()
      math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
    endwhile()
    file(REMOVE "${mode}")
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
  set(times)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(times "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
  endif()
  set(tar tar --format=gnu --no-recursion --owner=root:0 --group=root:0 ${times} --directory=${base})
  set(plain "${archive}.tar")
  file(REMOVE "${plain}")
  set(failed 0)
  if(CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
    # The top folder first, which CPack makes with the modes that the umask
    # gives (the install makes every other folder 0755): writable by its
    # owner alone.
    list(REMOVE_ITEM entries "${top}")
    execute_process(COMMAND ${tar} --create --file=${plain} --mode=go-w -- ${top} RESULT_VARIABLE failed)
  endif()
  list(JOIN entries "\n" text)
  file(WRITE "${list}" "${text}\n")
  if(failed EQUAL 0)
    execute_process(COMMAND ${tar} --append --file=${plain} --verbatim-files-from --files-from=${list}
                    RESULT_VARIABLE failed)
  endif()
  if(failed EQUAL 0)
    execute_process(COMMAND gzip -9n INPUT_FILE ${plain} OUTPUT_FILE "${archive}" RESULT_VARIABLE failed)
  endif()
  file(REMOVE "${plain}")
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
