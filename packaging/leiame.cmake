# LEIAME.txt, the text a student reads first: what the programs are, how to
# start one on its system, how to check a solution of one's own with
# conferir, and, in an archive, which file of that system is for which
# machine. In Portuguese with its accents, then in English, in
# lines of at most 76 columns; the prose is in texts/leiame.pt.txt and
# texts/leiame.en.txt, the programs in programs.cmake, the files in
# machines.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/texts.cmake)

# leiame(<file> SYSTEM windows|linux START archive|deb|installed
#        LICENSE <license file> ARCHIVE <archive's name>
#        [FILES] [MANUAL] [THIRD_PARTY] [BYTE_ORDER_MARK])
# writes one LEIAME.txt: how to start a program as START says (unpacked
# from an archive, named ARCHIVE and its suffix, installed from the .deb,
# installed by `cmake --install`), on SYSTEM, whose line ends it has. FILES adds the table of that system's
# files; MANUAL how to read a manual page from the unpacked folder;
# THIRD_PARTY the word that THIRD-PARTY.txt names what is linked in;
# BYTE_ORDER_MARK one at its start (for Windows, so that old Notepads read
# the text as UTF-8).
function(leiame file)
    cmake_parse_arguments(PARSE_ARGV 1 arg "FILES;MANUAL;THIRD_PARTY;BYTE_ORDER_MARK"
        "SYSTEM;START;LICENSE;ARCHIVE" "")
    set(text "")
    if(arg_BYTE_ORDER_MARK)
        string(ASCII 239 187 191 text)
    endif()
    foreach(language pt en)
        set(words ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/texts/leiame.${language}.txt)
        set(COUNT "${console_count_${language}}")
        console_text(title ${words} "title")
        string(CONFIGURE "${title}" title @ONLY)
        console_underlined(TITLE "${title}" "=")
        # One line a program: its name, and what it does.
        set(PROGRAMS "")
        set(width 0)
        foreach(name IN LISTS console_programs)
            string(LENGTH "${name}" length)
            if(length GREATER width)
                set(width ${length})
            endif()
        endforeach()
        foreach(name IN LISTS console_programs)
            string(LENGTH "${name}" length)
            math(EXPR pad "${width} + 2 - ${length}")
            string(REPEAT " " ${pad} spaces)
            string(APPEND PROGRAMS "  ${name}${spaces}${${name}_what_${language}}\n")
        endforeach()
        string(REGEX REPLACE "\n$" "" PROGRAMS "${PROGRAMS}")
        console_text(START ${words} "start ${arg_START} ${arg_SYSTEM}")
        # The archive's own name, and the folder it unpacks into.
        set(FOLDER "${arg_ARCHIVE}")
        set(ARCHIVE "${arg_ARCHIVE}.tar.xz")
        string(CONFIGURE "${START}" START @ONLY)
        console_text(USE ${words} "use ${arg_SYSTEM}")
        # conferir, as it is typed where START leaves the user.
        set(CONFERIR conferir)
        if(arg_START STREQUAL "archive" AND arg_SYSTEM STREQUAL "windows")
            set(CONFERIR "bin\\conferir")
        elseif(arg_START STREQUAL "archive")
            set(CONFERIR "./bin/conferir")
        endif()
        console_text(CHECK ${words} "check ${arg_SYSTEM}")
        string(CONFIGURE "${CHECK}" CHECK @ONLY)
        set(MANUAL "")
        if(arg_MANUAL)
            console_text(manual ${words} "manual archive ${arg_SYSTEM}")
            set(MANUAL "\n\n${manual}")
        endif()
        # Which file is for which machine, as machines.cmake says.
        set(FILES "")
        if(arg_FILES)
            console_text(heading ${words} "files heading")
            console_underlined(heading "${heading}" "-")
            set(FILES "\n${heading}\n")
            foreach(download IN LISTS console_files_${arg_SYSTEM})
                string(REPLACE "@VERSION@" "${PROJECT_VERSION}" name "${download}")
                console_wrap(whom "${console_for_${language}_${download}}" "      ")
                string(APPEND FILES "\n  ${name}\n${whom}")
            endforeach()
        endif()
        set(LICENSE_FILE "${arg_LICENSE}")
        set(THIRD_PARTY "")
        if(arg_THIRD_PARTY)
            console_text(third_party ${words} "third party")
            set(THIRD_PARTY "\n${third_party}")
        endif()
        console_text(page ${words} "page")
        string(CONFIGURE "${page}" page @ONLY)
        if(language STREQUAL "pt")
            string(APPEND text "${page}\n\n\n")
        else()
            string(APPEND text "${page}\n")
        endif()
    endforeach()
    if(arg_SYSTEM STREQUAL "windows")
        console_write_text(${file} "${text}" CRLF)
    else()
        console_write_text(${file} "${text}" UNIX)
    endif()
endfunction()
