# Builds the programs against musl, the C library of Alpine Linux, with
# Debian's musl-dev, statically linked, for this machine's
# processor; the tests run them natively.
#
# Debian has no C++ library built for musl. The programs need none: they
# use C++ only for what its headers hold (templates, concepts, <bit>) and
# call nothing of a C++ runtime. So GCC's own C++ headers are put in front
# of musl's C headers, and the programs are linked by the C compiler with
# musl's start files and libraries (musl-gcc.specs), so that a call into a
# C++ runtime would fail to link instead of reaching glibc's.
#
# GCC's C++ headers are configured for glibc and ask __GLIBC_PREREQ about
# its version; defined as 0 here, they take the paths meant for a C library
# other than a recent glibc, which are the standard ones.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CMAKE_HOST_SYSTEM_PROCESSOR})

set(musl_triple ${CMAKE_SYSTEM_PROCESSOR}-linux-musl)
set(musl_lib /usr/lib/${musl_triple})
set(musl_include /usr/include/${musl_triple})
set(musl_specs ${musl_lib}/musl-gcc.specs)
# Without musl, the build goes on with the machine's own compilers just far
# enough for CMakeLists.txt to say what is missing, and how to have it: an
# error here would be followed by CMake's own about compilers and build
# programs, which would lead astray.
if(NOT EXISTS ${musl_specs} OR NOT EXISTS ${musl_include}/stdio.h)
    set(CONSOLE_TOOLCHAIN_MISSING "musl (Debian's musl-dev: no ${musl_specs} or ${musl_include}/stdio.h)")
    set(CONSOLE_TOOLCHAIN_NEEDS musl)
    return()
endif()

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

# GCC's C++ header folders and its own folder of C headers (stddef.h, float.h).
execute_process(COMMAND g++ -dumpversion OUTPUT_VARIABLE gcc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -print-multiarch OUTPUT_VARIABLE gcc_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -print-file-name=include OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(cxx_include /usr/include/c++/${gcc_version})
set(cxx_target_include /usr/include/${gcc_multiarch}/c++/${gcc_version})

set(CMAKE_C_FLAGS_INIT "-specs=${musl_specs}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc -isystem ${cxx_include} -isystem ${cxx_target_include} -isystem ${musl_include} -isystem ${gcc_include} \"-D__GLIBC_PREREQ(major,minor)=0\"")
# Static: the programs run on any Linux of this processor. No .deb: Debian
# has no musl to depend on.
set(CONSOLE_LINK_STATIC ON)
set(CONSOLE_NO_DEB ON)
set(CONSOLE_MUSL ON)
set(CMAKE_CXX_LINK_EXECUTABLE
    "${CMAKE_C_COMPILER} -specs=${musl_specs} <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

# Nothing of this machine's glibc is found: only musl's own folders.
set(CMAKE_FIND_ROOT_PATH ${musl_lib} ${musl_include})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
