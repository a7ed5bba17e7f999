# Builds the programs as WebAssembly for WASI (preview 1), with Debian's
# Clang, wasi-libc, compiler-rt for wasm32 and libc++'s headers, and runs
# them (and their tests) under Node.js's WASI through tests/wasi_run.mjs.
#
# WASI has no terminal control and no signals: the frame's pause there is
# pause_wasi.cpp. long double has a 113-bit significand: the software
# extended arithmetic evaluates the formulas. The programs call nothing of
# a C++ runtime, and none is linked (-nostdlib++).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CONSOLE_WASI ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib++")
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_C .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)

# The frame's library must be archived by LLVM's archiver: GNU ar writes
# no symbol index for WebAssembly objects, and wasm-ld refuses the archive.
# Clang names the archiver installed beside it (Debian's unversioned
# llvm-ar comes only with the llvm package).
foreach(tool IN ITEMS ar ranlib)
    execute_process(COMMAND ${CMAKE_C_COMPILER} --print-prog-name=llvm-${tool}
        OUTPUT_VARIABLE llvm_${tool} OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(TOUPPER ${tool} name)
    set(CMAKE_${name} ${llvm_${tool}} CACHE FILEPATH "LLVM's ${tool}, for WebAssembly objects")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(NODE_PROGRAM NAMES node nodejs REQUIRED)
# Node.js 18 wants its WASI asked for; later ones take the flag and need it not.
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_PROGRAM} --experimental-wasi-unstable-preview1
    --no-warnings ${CMAKE_CURRENT_LIST_DIR}/../tests/wasi_run.mjs)
