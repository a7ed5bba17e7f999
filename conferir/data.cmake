# conferir_write_data(<file>): the cases conferir checks a solution on, as
# C++ (cases.h): every program of the list (programs.cmake) with what a
# user of its exercise types (its DRAW, then its FAR) and its dialogue table
# (tests/cases/NAME.txt, read by cmake/case_files.cmake), each case's input
# and whether it is odd. Written when CMake runs, and again whenever the
# list or a table changes.
include(${PROJECT_SOURCE_DIR}/cmake/case_files.cmake)

function(conferir_write_data file)
    set(text "// Made by conferir/data.cmake from programs.cmake and tests/cases: not to be edited.\n")
    string(APPEND text "#include \"cases.h\"\n\nnamespace conferir {\n\nnamespace {\n")
    set(rows "")
    foreach(name IN LISTS console_programs)
        set(draws "")
        foreach(typing IN LISTS ${name}_draw ${name}_far_draw)
            string(REPLACE "\\" "\\\\" typing "${typing}")
            string(REPLACE "\"" "\\\"" typing "${typing}")
            string(REPLACE "\n" "\\n" typing "${typing}")
            string(APPEND draws "    \"${typing}\",\n")
        endforeach()
        set(table ${PROJECT_SOURCE_DIR}/tests/cases/${name}.txt)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
        console_read_cases(${table} table)
        set(cases "")
        set(indices)
        if(table_count GREATER 0)
            math(EXPR last "${table_count} - 1")
            foreach(i RANGE ${last})
                list(APPEND indices ${i})
            endforeach()
        endif()
        foreach(i IN LISTS indices)
            # The table's C escapes are C++'s; a hexadecimal one is ended
            # where it ends, so that a digit after it stays a character.
            string(REGEX REPLACE "(\\\\x[0-9A-Fa-f][0-9A-Fa-f])" "\\1\"\"" typed "${table_typed_${i}}")
            # Left out unless asked for: what the exercise leaves open (odd),
            # and what no user of it types (far).
            set(odd false)
            if(table_odd_${i})
                set(odd true)
            endif()
            set(far false)
            if(table_far_${i})
                set(far true)
            endif()
            string(APPEND cases "    {${typed}, sizeof ${typed} - 1, ${odd}, ${far}},\n")
        endforeach()
        list(JOIN table_prompts " " prompts)
        list(LENGTH ${name}_draw draw_count)
        list(LENGTH ${name}_far_draw far_draw_count)
        string(APPEND text "const char *const ${name}_draws[] = {\n${draws}};\n")
        string(APPEND text "const table_case ${name}_cases[] = {\n${cases}};\n\n")
        string(APPEND rows "    {\"${name}\", ${prompts}, ${name}_draws, ${draw_count}, ${far_draw_count}, ${name}_cases, ${table_count}},\n")
    endforeach()
    list(LENGTH console_programs program_count)
    string(APPEND text "} // namespace\n\nconst program_row programs[] = {\n${rows}};\n")
    string(APPEND text "const std::size_t program_count = ${program_count};\n\n} // namespace conferir\n")
    console_write_if_changed(${file} "${text}")
endfunction()
