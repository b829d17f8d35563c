# Run by CPack once it has packed a tarball or a zip, before it puts the
# package in place.  CPack's archives list a folder's files in the order
# the file system happens to give them, and a tarball records whoever packed
# it; packed again here, every entry comes in the order of its name and a
# tarball's belong to root, so one tree gives the same bytes on any file
# system and by any user.  (The times are SOURCE_DATE_EPOCH's where it is
# set, as CPack's own are.)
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
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${archive}" --format=zip "--files-from=${list}"
                  WORKING_DIRECTORY "${base}" RESULTS_VARIABLE failed)
endif()
file(REMOVE "${list}")
if(NOT failed MATCHES "^0(;0)*$")
  message(FATAL_ERROR "cannot pack ${archive} again in the order of its names: ${failed}")
endif()
