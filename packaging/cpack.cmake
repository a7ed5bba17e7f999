# The packages a student downloads, made by `cpack --preset NAME`: for
# Windows a .zip, for Linux a .tar.xz (a build linked statically) and a
# .deb; what each holds (its components), its name, and what Debian asks of
# a .deb. The settings every package shares, the web site's .zip too, are
# in packages.cmake.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The ${PROJECT_NAME} developers")
set(CPACK_PACKAGE_CONTACT "${CONSOLE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CONSOLE_DEB_SUMMARY}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME ${console_archive_name})
set(CPACK_STRIP_FILES ON)
# A native Linux build's programs need that machine's C library: they go
# out as the .deb, and the archive for a Linux PC is the musl build's,
# linked statically, which runs on any Linux.
if(WIN32)
    set(CPACK_GENERATOR ZIP)
elseif(CONSOLE_NO_DEB)
    set(CPACK_GENERATOR TXZ)
elseif(CONSOLE_LINK_STATIC)
    set(CPACK_GENERATOR TXZ DEB)
else()
    set(CPACK_GENERATOR DEB)
endif()
# What this build's packages are, for their tests (tests/CMakeLists.txt).
set_property(GLOBAL PROPERTY CONSOLE_PACKAGE_GENERATORS ${CPACK_GENERATOR})

# What each package holds.
set(CONSOLE_ARCHIVE_COMPONENTS programs archive_doc)
if(NOT WIN32)
    list(APPEND CONSOLE_ARCHIVE_COMPONENTS manual)
endif()
if(CONSOLE_LINK_STATIC)
    set(CONSOLE_DEB_COMPONENTS deb_programs manual deb_doc)
else()
    set(CONSOLE_DEB_COMPONENTS programs manual deb_doc)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The extended description; the summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CONSOLE_DEB_DESCRIPTION}")
# What the programs need of the system: natively dpkg-shlibdeps says, where
# it is installed; it knows no cross-built program, so there the package
# depends on the newest glibc version its programs ask for, read off them
# when the package is made (which is what dpkg-shlibdeps says of them: they
# need the C library alone, as the test linkage.programs keeps them).
find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
if(NOT CMAKE_CROSSCOMPILING AND DPKG_SHLIBDEPS_PROGRAM)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CONSOLE_DEPENDS_BY_HAND OFF)
else()
    set(CONSOLE_DEPENDS_BY_HAND ON)
endif()
set(CONSOLE_OBJDUMP "${CMAKE_OBJDUMP}")
if(CONSOLE_LINK_STATIC)
    set(deb_programs_dir ${PROJECT_BINARY_DIR}/bin-dynamic)
else()
    set(deb_programs_dir ${PROJECT_BINARY_DIR}/bin)
endif()

include(packages.cmake)
