# The Linux game and its test programs hardened as Debian, Fedora and Ubuntu
# build their own: fortified C library calls (they need an optimized
# build), a guard on the stack, its probes where the stack grows, the
# control-flow protection of the machine where the compiler has it (x86's,
# ARM 64's), programs that load anywhere in memory, and their tables
# read-only once they are loaded.  On the target oprychy_flags, which the
# game and the tests link, and as CMAKE_POSITION_INDEPENDENT_CODE.
#
# The distribution's own choice of a protection, where its flags make one
# (those of the build type too, and the linker's), stands: the project's
# default for it is then left out, so that the two never meet on one line,
# where whichever came last would win.  A fortify level that the
# distribution's compiler sets by itself stands too.
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
set(OPRYCHY_GIVEN_FLAGS
    " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}} ")
# oprychy_default(LIST REGEX FLAG...): the FLAGs go into LIST unless the
# given flags say something that REGEX matches.
function(oprychy_default list regex)
  if(NOT OPRYCHY_GIVEN_FLAGS MATCHES "${regex}")
    set(${list} ${${list}} ${ARGN} PARENT_SCOPE)
  endif()
endfunction()

if(NOT OPRYCHY_HARDEN OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR OPRYCHY_SANITIZE
   OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
set(harden)
oprychy_default(harden " -f(no-)?stack-protector" -fstack-protector-strong)
set(fortify)
oprychy_default(fortify "_FORTIFY_SOURCE" -D_FORTIFY_SOURCE=2)
if(fortify)
  set(CMAKE_REQUIRED_FLAGS -O2)
  check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE\n#error fortified\n#endif\nint main() {}" OPRYCHY_FORTIFY_NOT_SET)
  unset(CMAKE_REQUIRED_FLAGS)
  if(OPRYCHY_FORTIFY_NOT_SET)
    list(APPEND harden $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
endif()
# (Each machine's own control-flow protection, named for that machine:
# clang takes the other one's flag with no more than a warning; each only
# where the compiler knows it.)
set(flags)
oprychy_default(flags " -f(no-)?stack-clash-protection" -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  oprychy_default(flags " -(fcf-protection|mbranch-protection)" -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  oprychy_default(flags " -(fcf-protection|mbranch-protection)" -mbranch-protection=standard)
endif()
foreach(flag IN LISTS flags)
  string(MAKE_C_IDENTIFIER "OPRYCHY_HAS${flag}" has)
  check_cxx_compiler_flag(${flag} ${has})
  if(${has})
    list(APPEND harden ${flag})
  endif()
endforeach()
target_compile_options(oprychy_flags INTERFACE ${harden})
set(pie)
oprychy_default(pie " -(f(no-)?(pie|PIE|pic|PIC)|(no-|static-)?pie) " ON)
if(pie)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
set(link)
oprychy_default(link "-z[, ](relro|norelro)[, ]" LINKER:-z,relro)
oprychy_default(link "-z[, ](now|lazy)[, ]" LINKER:-z,now)
target_link_options(oprychy_flags INTERFACE ${link})
set(oprychy_hardened ON)
