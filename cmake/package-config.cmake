# Read by CPack once for each kind of package it makes.  For a .deb of a
# cross build: the C library that the game needs, with the lowest version
# that has all it uses, as dpkg-shlibdeps finds it in the cross compiler's C
# library for the game's own machine.  The cross packages name it libc6:ARCH;
# in a package of that machine it is plain libc6.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_OPRYCHY_CROSS_LIBDIR)
  set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  set(dir ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
  file(MAKE_DIRECTORY ${dir}/debian)
  file(WRITE ${dir}/debian/control "Source: oprychy\n\nPackage: oprychy\nArchitecture: ${arch}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${arch}
            dpkg-shlibdeps -l${CPACK_OPRYCHY_CROSS_LIBDIR} -O ${CPACK_OPRYCHY_GAME}
    WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE found ERROR_VARIABLE complaints RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${dir})
  if(failed OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps finds no C library for the ${arch} game:\n${complaints}")
  endif()
  string(REPLACE ":${arch}" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
