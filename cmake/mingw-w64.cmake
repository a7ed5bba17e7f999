# Cross-compiles the programs for 64-bit Windows with Debian's mingw-w64,
# and runs them (and their tests) under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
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
find_program(WINE_PROGRAM NAMES wine64 wine REQUIRED)
find_program(SETARCH_PROGRAM setarch REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SETARCH_PROGRAM} x86_64 -R ${WINE_PROGRAM})
