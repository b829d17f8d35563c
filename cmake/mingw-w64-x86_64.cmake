# Cross-compiles the game for 64-bit Windows with Debian's mingw-w64
# (apt-get install g++-mingw-w64-x86-64), the compiler of the table's row
# windows (machines.txt):
#   cmake --preset windows
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)
oprychy_machine(windows windows)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${windows_processor})

set(OPRYCHY_MINGW_PREFIX ${windows_triplet} CACHE STRING "Prefix of the mingw-w64 tools")
set(CMAKE_CXX_COMPILER ${OPRYCHY_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${OPRYCHY_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OPRYCHY_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
