# Reading a dialogue table (FOLDER/dialogue.txt beside each program's main,
# docs/case-files.md): the one reader of the tables. The build takes from
# it the manual pages' examples (packaging/manual.cmake) and conferir's
# cases (conferir/data.cmake), and writes each table out as JSON
# (console_write_cases_json) for the scripts: the tests and the benchmark.
#
# console_read_cases(<file> <prefix>) sets, in the caller's scope:
#   <prefix>_prompts     each prompt, as it stands in the file (a C string,
#                        its quotes and escapes kept)
#   <prefix>_count       how many cases there are
#   <prefix>_typed_I     for each case I from 0: what is typed, and what the
#   <prefix>_printed_I   program prints, as C strings as they stand
#   <prefix>_flags_I     its flags (open, odd, far), a list
#   <prefix>_odd_I       TRUE where the case is flagged odd, else FALSE
#   <prefix>_far_I       TRUE where the case is flagged far, else FALSE
#   <prefix>_line_I      the line of the file it stands on
# A line's words after its strings are its flags; a # outside the strings
# begins a comment. A string holds printable ASCII but ";" (written \x3b)
# and the escapes \n, \t, \r, \\, \" and \xHH (two hexadecimal digits);
# anything else in a table
# (another escape, an unknown flag, a line that is neither a prompt nor a
# case) stops CMake, naming the file and line.
set(console_quoted_string "\"([^\"\\\\]|\\\\.)*\"")
set(console_case_flags open odd far)
# What stands for a ";" while a table's lines are a CMake list.
string(ASCII 31 console_case_semicolon)

function(console_read_cases file prefix)
    # The lines, a ";" in one (a comment's) kept as another character
    # until the line is read: CMake's lists are split at ";".
    file(READ ${file} text)
    string(REPLACE ";" "${console_case_semicolon}" text "${text}")
    string(REPLACE "\r" "" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(prompts)
    set(count 0)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "^[ \t]+" "" line "${line}")
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        # Its strings and its words, up to a comment.
        string(REGEX MATCHALL "${console_quoted_string}|#.*|[^ \t\"#]+" tokens "${line}")
        set(strings)
        set(words)
        foreach(token IN LISTS tokens)
            if(token MATCHES "^#")
                break()
            elseif(token MATCHES "^\"")
                console_check_case_string("${token}" "${file}:${number}")
                list(APPEND strings "${token}")
            else()
                list(APPEND words "${token}")
            endif()
        endforeach()
        list(LENGTH strings strings_count)
        if(line MATCHES "^prompt[ \t]" AND strings_count EQUAL 1 AND words STREQUAL "prompt")
            list(APPEND prompts "${strings}")
        elseif(line MATCHES "^\"" AND strings_count EQUAL 2 AND tokens MATCHES "^${console_quoted_string};\"")
            set(flags ${words})
            foreach(flag IN LISTS flags)
                list(FIND console_case_flags "${flag}" known)
                if(known EQUAL -1)
                    message(FATAL_ERROR "${file}:${number}: unknown flag ${flag} "
                        "(a case's flags are ${console_case_flags})")
                endif()
            endforeach()
            list(GET strings 0 typed)
            list(GET strings 1 printed)
            set(${prefix}_typed_${count} "${typed}" PARENT_SCOPE)
            set(${prefix}_printed_${count} "${printed}" PARENT_SCOPE)
            set(${prefix}_flags_${count} "${flags}" PARENT_SCOPE)
            set(${prefix}_line_${count} ${number} PARENT_SCOPE)
            foreach(flag odd far)
                list(FIND flags ${flag} at)
                set(on FALSE)
                if(NOT at EQUAL -1)
                    set(on TRUE)
                endif()
                set(${prefix}_${flag}_${count} ${on} PARENT_SCOPE)
            endforeach()
            math(EXPR count "${count} + 1")
        else()
            message(FATAL_ERROR "${file}:${number}: neither a prompt (prompt \"TEXT\") nor a case "
                "(\"TYPED\" \"PRINTED\" [FLAGS]): ${line}")
        endif()
    endforeach()
    set(${prefix}_prompts "${prompts}" PARENT_SCOPE)
    set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()

# A table's string, its quotes included, is printable ASCII with only the
# escapes a table may use.
function(console_check_case_string string where)
    string(REGEX REPLACE "\\\\([ntr\\\\\"]|x[0-9A-Fa-f][0-9A-Fa-f])" "" rest "${string}")
    if(rest MATCHES "\\\\")
        message(FATAL_ERROR "${where}: ${string}: an escape a table does not use "
            "(\\n, \\t, \\r, \\\\, \\\" and \\xHH are its escapes)")
    endif()
    if(NOT rest MATCHES "^[ -~]*$")
        string(REPLACE "${console_case_semicolon}" ";" string "${string}")
        message(FATAL_ERROR "${where}: ${string}: a character that is not printable ASCII, or a \";\" "
            "(write it as \\xHH: \";\" as \\x3b)")
    endif()
endfunction()

# A table's string as a JSON string: its escapes are JSON's but \xHH, which
# is the character of that code (the scripts take a string's characters
# as bytes, Latin-1).
function(console_case_json out string)
    string(REGEX REPLACE "\\\\x([0-9A-Fa-f][0-9A-Fa-f])" "\\\\u00\\1" string "${string}")
    set(${out} "${string}" PARENT_SCOPE)
endfunction()

# console_write_cases_json(<table> <where> <file>): the table as JSON, for
# the scripts (tests/harness.py reads it):
#   {"table": WHERE, "prompts": [...],
#    "cases": [{"where": "WHERE:LINE", "typed", "printed", "flags": [...]}]}
# WHERE is the table's path in the source tree.
function(console_write_cases_json table where file)
    console_read_cases(${table} t)
    set(prompts)
    foreach(prompt IN LISTS t_prompts)
        console_case_json(prompt "${prompt}")
        list(APPEND prompts "${prompt}")
    endforeach()
    list(JOIN prompts ", " prompts)
    set(rows)
    if(t_count GREATER 0)
        math(EXPR last "${t_count} - 1")
        foreach(i RANGE ${last})
            console_case_json(typed "${t_typed_${i}}")
            console_case_json(printed "${t_printed_${i}}")
            set(flags)
            foreach(flag IN LISTS t_flags_${i})
                list(APPEND flags "\"${flag}\"")
            endforeach()
            list(JOIN flags ", " flags)
            string(CONCAT row "{\"where\": \"${where}:${t_line_${i}}\", \"typed\": ${typed}, "
                "\"printed\": ${printed}, \"flags\": [${flags}]}")
            list(APPEND rows "${row}")
        endforeach()
    endif()
    list(JOIN rows ",\n  " rows)
    console_write_if_changed(${file}
        "{\"table\": \"${where}\", \"prompts\": [${prompts}],\n \"cases\": [\n  ${rows}\n]}\n")
endfunction()
