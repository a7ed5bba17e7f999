# Reading a dialogue table (tests/cases/NAME.txt, docs/case-files.md) in
# CMake, for what the build makes of it: the manual pages' examples
# (packaging/manual.cmake) and conferir's cases (conferir/data.cmake). The
# tests read the same tables with tests/harness.py.
#
# console_read_cases(<file> <prefix>) sets, in the caller's scope:
#   <prefix>_prompts     each prompt, as it stands in the file (a C string,
#                        its quotes and escapes kept)
#   <prefix>_count       how many cases there are
#   <prefix>_typed_I     for each case I from 0: what is typed, and what the
#   <prefix>_printed_I   program prints, as C strings as they stand
#   <prefix>_odd_I       TRUE where the case is flagged odd, else FALSE
#   <prefix>_far_I       TRUE where the case is flagged far, else FALSE
# A line's words after its strings are its flags; a # outside the strings
# begins a comment.
set(console_quoted_string "\"([^\"\\\\]|\\\\.)*\"")

function(console_read_cases file prefix)
    file(STRINGS ${file} lines ENCODING UTF-8)
    set(prompts)
    set(count 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^prompt +(${console_quoted_string})")
            list(APPEND prompts "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^${console_quoted_string}")
            string(REGEX MATCHALL "${console_quoted_string}" strings "${line}")
            list(GET strings 0 typed)
            list(GET strings 1 printed)
            string(REGEX REPLACE "${console_quoted_string}" "" flags "${line}")
            string(REGEX REPLACE "#.*" "" flags "${flags}")
            set(odd FALSE)
            if(flags MATCHES "(^|[ \t])odd([ \t]|$)")
                set(odd TRUE)
            endif()
            set(${prefix}_typed_${count} "${typed}" PARENT_SCOPE)
            set(${prefix}_printed_${count} "${printed}" PARENT_SCOPE)
            set(${prefix}_odd_${count} ${odd} PARENT_SCOPE)
            set(far FALSE)
            if(flags MATCHES "(^|[ \t])far([ \t]|$)")
                set(far TRUE)
            endif()
            set(${prefix}_far_${count} ${far} PARENT_SCOPE)
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    set(${prefix}_prompts "${prompts}" PARENT_SCOPE)
    set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()
