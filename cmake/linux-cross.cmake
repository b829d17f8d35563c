# Cross-compiles the game for another Linux machine of the table
# (machines.txt) with Debian's cross compiler for it (apt-get install
# g++-TRIPLET), its C library under /usr/TRIPLET:
#   OPRYCHY_MACHINE=NAME cmake --preset machine     (into build-NAME)
#   cmake -S . -B DIR -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DOPRYCHY_MACHINE=NAME
# -DCMAKE_CXX_COMPILER=... names another compiler for that machine.
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)
if(NOT OPRYCHY_MACHINE)
  oprychy_machines(names)
  list(JOIN names ", " names)
  message(FATAL_ERROR "linux-cross.cmake needs the machine: OPRYCHY_MACHINE=NAME cmake --preset machine, "
                      "or -DOPRYCHY_MACHINE=NAME, one of machines.txt's Linux machines (${names})")
endif()
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OPRYCHY_MACHINE)
oprychy_machine(${OPRYCHY_MACHINE} machine)
if(NOT machine_system STREQUAL "Linux")
  message(FATAL_ERROR "${OPRYCHY_MACHINE} is no Linux machine of machines.txt: its preset is ${machine_preset}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${machine_processor})
set(OPRYCHY_CROSS_TRIPLET ${machine_triplet})
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER ${machine_triplet}-g++)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${machine_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
