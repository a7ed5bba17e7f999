# Cross-compiles the programs for another Linux processor with Debian's
# cross toolchain for it, and runs them (and their tests) under qemu's
# user-mode emulator. The preset names what differs from one processor to
# the next:
#
#   CROSS_TRIPLE      the toolchain's triple, e.g. aarch64-linux-gnu
#   CROSS_PROCESSOR   the processor, e.g. aarch64
#   CROSS_EMULATOR    the qemu program, e.g. qemu-aarch64
#   CROSS_EMULATOR_OPTIONS   what else qemu is told, if anything, e.g. the
#                     processor to emulate: -cpu;arm1176
#
# The programs and tests are linked statically, so that they run anywhere
# and qemu needs no system libraries of the target; the .deb gets twins
# linked against the target's C library (CONSOLE_LINK_STATIC), run under
# qemu with the cross toolchain's libraries.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLE CROSS_PROCESSOR CROSS_EMULATOR
    CROSS_EMULATOR_OPTIONS)
foreach(setting CROSS_TRIPLE CROSS_PROCESSOR CROSS_EMULATOR)
    if(NOT ${setting})
        message(FATAL_ERROR "linux-cross.cmake needs ${setting} (set by the preset)")
    endif()
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CONSOLE_LINK_STATIC ON)

find_program(CROSS_EMULATOR_PROGRAM NAMES ${CROSS_EMULATOR} ${CROSS_EMULATOR}-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR_PROGRAM} ${CROSS_EMULATOR_OPTIONS})
