# What Debian asks of a .deb beside its programs: the copyright file (the
# license as DEP-5 wants it), the changelog, gzipped as Debian installs it,
# and the package's summary and description (CONSOLE_DEB_SUMMARY,
# CONSOLE_DEB_DESCRIPTION, for CPack), made from the list of programs.
include(${CMAKE_CURRENT_LIST_DIR}/texts.cmake)
set(words ${CMAKE_CURRENT_LIST_DIR}/texts/debian.en.txt)
set(Count "${console_Count_en}")

# The license indented, with a dot for an empty line.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
list(SUBLIST license_lines 4 -1 license_lines) # after the title and the copyright line
set(LICENSE_TEXT "")
foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
        string(APPEND LICENSE_TEXT " .\n")
    else()
        string(APPEND LICENSE_TEXT " ${line}\n")
    endif()
endforeach()
string(REGEX REPLACE "\n$" "" LICENSE_TEXT "${LICENSE_TEXT}")
configure_file(copyright.in ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright @ONLY)

# The changelog's entry names every program: "a, b and c".
set(NAMES "${console_programs}")
list(POP_BACK NAMES last)
list(JOIN NAMES ", " NAMES)
string(APPEND NAMES " and ${last}")
console_text(changes ${words} "changes")
string(CONFIGURE "${changes}" changes @ONLY)
console_wrap(CHANGES "${changes}" "    " "  * ")
string(REGEX REPLACE "\n$" "" CHANGES "${CHANGES}")
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} 0)
file(ARCHIVE_CREATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
    PATHS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog FORMAT raw COMPRESSION GZip
    COMPRESSION_LEVEL 9)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

# The summary, and the description: a paragraph, then what each program
# does, a line each (shown as it stands: it begins with a space), then a
# last line (CPack takes the spaces off the start of the last one).
console_text(CONSOLE_DEB_SUMMARY ${words} "summary")
string(CONFIGURE "${CONSOLE_DEB_SUMMARY}" CONSOLE_DEB_SUMMARY @ONLY)
console_text(description ${words} "description")
string(CONFIGURE "${description}" description @ONLY)
console_wrap(CONSOLE_DEB_DESCRIPTION "${description}" "")
foreach(name IN LISTS console_programs)
    string(APPEND CONSOLE_DEB_DESCRIPTION " - ${name}: ${${name}_what_en}\n")
endforeach()
console_text(description_end ${words} "description end")
string(APPEND CONSOLE_DEB_DESCRIPTION "${description_end}")
