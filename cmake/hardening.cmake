# console_debian_hardening(<target>): Debian's default hardening for the
# programs of a .deb, given to <target> (the frame's library, and so every
# program that links it); CONSOLE_HARDENED is set where it is whole. The
# programs of a .deb are built with the hardening Debian builds its own
# packages with by default, as dpkg-buildflags gives it for the target: the
# stack protector, fortified C library calls, the format checks and relro
# (PIE is the compilers' default). Not "hardening=+all": its bind-now
# (-z now) looks up every C library function a program imports when it
# starts, the start-up cost of a run (bench/run.py). Only the hardening is
# taken of dpkg-buildflags, not its optimisation, debug or warning flags;
# and not where the build does not optimise, which fortified calls need.
function(console_debian_hardening target)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CONSOLE_NO_DEB)
        find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
        find_program(DPKG_ARCHITECTURE_PROGRAM dpkg-architecture)
    endif()
    if(DPKG_BUILDFLAGS_PROGRAM AND (NOT CROSS_TRIPLE OR DPKG_ARCHITECTURE_PROGRAM))
        set(for_target env DEB_BUILD_MAINT_OPTIONS=)
        if(CROSS_TRIPLE)
            set(for_target ${DPKG_ARCHITECTURE_PROGRAM} -t${CROSS_TRIPLE} -c ${for_target})
        endif()
        set(hardening_compile)
        set(hardening_link)
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(COMMAND ${for_target} ${DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                OUTPUT_VARIABLE flags ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            foreach(flag IN LISTS flags)
                if(flag MATCHES "^-(fstack-protector|fstack-clash-protection|fcf-protection|mbranch-protection|D_FORTIFY_SOURCE|Wformat|Werror=format-security)")
                    list(APPEND hardening_compile ${flag})
                elseif(flag MATCHES "^-Wl,-z,")
                    list(APPEND hardening_link ${flag})
                endif()
            endforeach()
        endforeach()
        list(REMOVE_DUPLICATES hardening_compile)
        list(REMOVE_DUPLICATES hardening_link)
        message(STATUS "Debian's hardening: ${hardening_compile} ${hardening_link}")
        target_compile_options(${target} PUBLIC "$<$<NOT:$<CONFIG:Debug>>:${hardening_compile}>")
        target_link_options(${target} INTERFACE ${hardening_link})
        # Whole where GCC builds with optimisation, as Debian builds: Clang
        # fortifies no printf of glibc 2.36. The package test then looks for
        # every flag of it in the programs.
        if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            set(CONSOLE_HARDENED ON PARENT_SCOPE)
        endif()
    endif()
endfunction()
