# THIRD-PARTY.txt, at the top of an archive whose programs carry other
# projects' code: the C library of a statically linked program, and GCC's
# runtime library, whose license exception lets it go into programs under
# any license; their licenses as Debian ships them. CONSOLE_THIRD_PARTY is
# set where the archive has it.
include(${CMAKE_CURRENT_LIST_DIR}/texts.cmake)

set(third_party_files)
if(CONSOLE_LINK_STATIC AND CROSS_TRIPLE)
    set(THIRD_PARTY_NAME "the GNU C Library (glibc)")
    set(third_party_files /usr/share/doc/libc6-${debian_architecture}-cross/copyright
                          /usr/share/common-licenses/LGPL-2.1)
elseif(MINGW)
    set(THIRD_PARTY_NAME "the mingw-w64 runtime")
    set(third_party_files /usr/share/doc/mingw-w64-common/copyright)
elseif(CONSOLE_LINK_STATIC AND CONSOLE_MUSL)
    set(THIRD_PARTY_NAME "musl (the C library)")
    set(third_party_files /usr/share/doc/musl-dev/copyright)
endif()

set(CONSOLE_THIRD_PARTY OFF)
if(third_party_files)
    set(CONSOLE_THIRD_PARTY ON)
    file(READ ${CMAKE_CURRENT_LIST_DIR}/texts/THIRD-PARTY.txt.in text)
    string(CONFIGURE "${text}" text @ONLY)
    foreach(file IN LISTS third_party_files)
        if(NOT EXISTS ${file})
            message(WARNING "${file} is not on this machine: THIRD-PARTY.txt names the license only")
            continue()
        endif()
        file(READ ${file} license)
        string(APPEND text "\n\n==== ${file}\n\n${license}")
    endforeach()
    console_write_text(${CMAKE_CURRENT_BINARY_DIR}/archive/THIRD-PARTY.txt "${text}" ${text_line_ends})
endif()
