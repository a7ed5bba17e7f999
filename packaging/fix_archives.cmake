# Run by cpack once it has made a package (CPACK_POST_BUILD_SCRIPTS), so
# that whoever makes it, whatever their umask, the package is the same:
# CPack's own archives record the user who made them, and the modes of what
# it puts in them come from the umask (0750 folders under umask 027).
#   - a .deb is made again by dpkg-deb from its own control and data: files
#     owned by root, in name order, with the time stamps of
#     SOURCE_DATE_EPOCH and plain modes (folders and programs 0755, the
#     rest 0644), so that every user can read what it installs;
#   - a .tar.xz is made again by GNU tar: members owned by root, in name
#     order, with the one time stamp of SOURCE_DATE_EPOCH and plain modes;
#   - a .zip is made again by normalize_zip.py (Python's zipfile): in name
#     order, times in UTC, no user ids.
cmake_policy(VERSION 3.25)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.zip$")
        find_program(PYTHON3 NAMES python3 python)
        if(NOT PYTHON3)
            message(WARNING "fix_archives.cmake: no Python 3: ${package} keeps the maker's user id and time zone")
            continue()
        endif()
        execute_process(COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/normalize_zip.py ${package}
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "fix_archives.cmake: cannot make ${package} again")
        endif()
        continue()
    endif()
    if(package MATCHES "\\.deb$")
        set(work ${package}.unpacked)
        file(REMOVE_RECURSE ${work})
        execute_process(COMMAND dpkg-deb --raw-extract ${package} ${work} RESULT_VARIABLE failed)
        if(NOT failed)
            execute_process(COMMAND chmod -R u+rwX,go=rX ${work} RESULT_VARIABLE failed)
        endif()
        if(NOT failed)
            execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -z9 --build ${work} ${package}
                OUTPUT_QUIET RESULT_VARIABLE failed)
        endif()
        if(failed)
            message(FATAL_ERROR "fix_archives.cmake: cannot make ${package} again with dpkg-deb")
        endif()
        file(REMOVE_RECURSE ${work})
        continue()
    endif()
    if(NOT package MATCHES "\\.tar\\.xz$")
        continue()
    endif()
    set(work ${package}.unpacked)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package}
        WORKING_DIRECTORY ${work} RESULT_VARIABLE failed)
    file(GLOB top RELATIVE ${work} ${work}/*)
    if(NOT failed)
        execute_process(COMMAND tar --create --file ${package}.tar --format=gnu --sort=name
                --owner=0 --group=0 --numeric-owner "--mtime=@$ENV{SOURCE_DATE_EPOCH}"
                --mode=u+rwX,go=rX -- ${top}
            WORKING_DIRECTORY ${work} RESULT_VARIABLE failed)
    endif()
    if(failed)
        message(FATAL_ERROR "fix_archives.cmake: cannot make ${package} again with GNU tar")
    endif()
    file(REMOVE ${package})
    file(ARCHIVE_CREATE OUTPUT ${package} PATHS ${package}.tar FORMAT raw COMPRESSION XZ
        COMPRESSION_LEVEL 9)
    file(REMOVE_RECURSE ${work} ${package}.tar)
endforeach()
