# Read by CPack once for each kind of package it makes.  Each package is
# what the build installs in that package's layout (layouts.cmake), packed
# as it is installed: cmake --install --component deb, rpm or tgz.
if(CPACK_OPRYCHY_BUILD)
  if(CPACK_GENERATOR STREQUAL "DEB")
    set(layout deb)
  elseif(CPACK_GENERATOR STREQUAL "RPM")
    set(layout rpm)
  elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(layout tgz)
  else()
    message(FATAL_ERROR "cpack -G ${CPACK_GENERATOR}: a Linux build packs a .deb, an RPM or a tarball "
                        "(cpack -G DEB, RPM or TGZ), each in its own layout")
  endif()
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_OPRYCHY_BUILD};oprychy;${layout};/")
endif()
# For a .deb: the C library that the game needs, with the lowest version
# that has all it uses,
# as dpkg-shlibdeps finds it where the game was built: in the cross
# compiler's C library for a cross build, and through the pack runner
# (OPRYCHY_PACK_RUNNER) in the root the game was built in.  The cross
# packages name it libc6:ARCH; in a package of that machine it is plain libc6.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_OPRYCHY_GAME)
  set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  # (in the folder of this packing, not beside the game: the build's tree
  # may be packed by others at the same time)
  set(dir ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps)
  file(MAKE_DIRECTORY ${dir}/debian)
  file(WRITE ${dir}/debian/control "Source: oprychy\n\nPackage: oprychy\nArchitecture: ${arch}\n")
  set(libdir)
  if(CPACK_OPRYCHY_CROSS_LIBDIR)
    set(libdir -l${CPACK_OPRYCHY_CROSS_LIBDIR})
  endif()
  execute_process(
    COMMAND ${CPACK_OPRYCHY_PACK_RUNNER} env DEB_HOST_ARCH=${arch} dpkg-shlibdeps ${libdir} -O ${CPACK_OPRYCHY_GAME}
    WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE found ERROR_VARIABLE complaints RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${dir})
  if(failed OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps finds no C library for the ${arch} game:\n${complaints}")
  endif()
  string(REPLACE ":${arch}" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()

# A game built with its symbols (the release is) goes into the .deb and
# the RPM stripped, and its symbols into a package of their own, as the
# distributions split their own: oprychy-dbgsym (.ddeb), where CPack strips
# the game as it takes them out, with the objcopy of the game's own
# machine; oprychy-debuginfo, where rpmbuild's find-debuginfo does, as for
# any RPM (with eu-strip, which reads any machine's games; the small
# symbol table that Fedora puts into the game itself would take this
# machine's objcopy, so it is left out).  Where rpmbuild has no
# find-debuginfo or eu-strip, the RPM is stripped as always and comes alone.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_OPRYCHY_SYMBOLS)
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
endif()
if(CPACK_GENERATOR STREQUAL "RPM" AND CPACK_OPRYCHY_SYMBOLS)
  find_program(find_debuginfo NAMES find-debuginfo find-debuginfo.sh PATHS /usr/lib/rpm)
  find_program(eu_strip eu-strip)
  if(find_debuginfo AND eu_strip)
    set(CPACK_STRIP_FILES OFF)
    string(APPEND CPACK_RPM_SPEC_MORE_DEFINE
           "\n%undefine _include_minidebuginfo\n%undefine _include_gdb_index\n%debug_package")
  else()
    message(STATUS "no find-debuginfo or eu-strip here: no oprychy-debuginfo RPM")
  endif()
endif()
