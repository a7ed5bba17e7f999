# Cross-compiles the programs for Windows with Debian's mingw-w64, and runs
# them (and their tests) under Wine. The preset names the processor:
#
#   MINGW_PROCESSOR   x86_64 (64-bit Windows, run by wine64) or
#                     i686 (32-bit Windows, run by Debian's wine32)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_PROCESSOR)
if(MINGW_PROCESSOR STREQUAL "x86_64")
    set(wine_names wine64 wine)
elseif(MINGW_PROCESSOR STREQUAL "i686")
    set(wine_names wine)
else()
    message(FATAL_ERROR "mingw-w64.cmake needs MINGW_PROCESSOR x86_64 or i686 (set by the preset)")
endif()

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${MINGW_PROCESSOR})

set(triple ${MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe per program that runs on a bare Windows: no libstdc++, libgcc or
# winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine is started with the address space laid out the same every time.
# Debian's Wine has no preloader to keep its fixed addresses free, so with
# the layout randomised a start now and then finds one taken and fails
# ("failed to map the shared user data"), about one process in six
# thousand, the command processor of the pause included.
find_program(WINE_PROGRAM NAMES ${wine_names} NO_CACHE REQUIRED)
find_program(SETARCH_PROGRAM setarch REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SETARCH_PROGRAM} x86_64 -R ${WINE_PROGRAM})
