# Which system and processor the packages are for, in the words each
# audience uses: os (windows, linux) and the line ends of its texts
# (text_line_ends), Debian's name of the architecture
# (debian_architecture), and the archives' name for the machine (machine,
# as machines.cmake has it), whole: console_archive_name, without its
# suffix.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
if(WIN32)
    set(os windows)
    set(text_line_ends CRLF)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(os linux)
    set(text_line_ends UNIX)
else()
    set(os ${CMAKE_SYSTEM_NAME})
    set(text_line_ends UNIX)
endif()

# Debian's name of the architecture: from the cross toolchain's triple,
# which tells the two 32-bit ARM flavours apart, else from the processor.
set(debian_architectures
    aarch64-linux-gnu=arm64 arm-linux-gnueabihf=armhf arm-linux-gnueabi=armel
    i686-linux-gnu=i386 riscv64-linux-gnu=riscv64 powerpc64le-linux-gnu=ppc64el
    s390x-linux-gnu=s390x x86_64=amd64 amd64=amd64 aarch64=arm64 i686=i386 i386=i386)
if(CROSS_TRIPLE)
    set(key ${CROSS_TRIPLE})
else()
    set(key ${processor})
endif()
set(debian_architecture ${processor})
foreach(pair IN LISTS debian_architectures)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 name)
    if(name STREQUAL key)
        list(GET pair 1 debian_architecture)
    endif()
endforeach()

# The archives' names say the system and the machine in plain words
# (machines.cmake).
if(WIN32 AND processor MATCHES "64")
    set(machine_key windows-64)
elseif(WIN32)
    set(machine_key windows-32)
else()
    set(machine_key ${debian_architecture})
endif()
if(DEFINED console_archive_${machine_key})
    set(machine ${console_archive_${machine_key}})
else()
    set(machine ${os}-${debian_architecture})
endif()
set(console_archive_name ${PROJECT_NAME}-${PROJECT_VERSION}-${machine})
