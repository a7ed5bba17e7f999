# The lists the scripts read (the tests, the benchmark, the web page), as
# JSON, each written only when it changes, so that nothing made from it is
# made again for nothing.
#
# console_write_programs_json(<file>): the programs (programs.cmake):
#
#   {"count": {"pt": "dez", "en": "ten"},
#    "programs": [{"name", "folder", "real", "cases",
#                  "pt": {"what", "typed", "answer"}, "en": {...},
#                  "draw": [typing, ...]}, ...]}
#
# "draw" is the program's DRAW, then its FAR: every random run draws from all.
#
# "cases" is the program's dialogue table as JSON (cmake/case_files.cmake),
# a path in the build tree: cases/NAME.json, written with programs.json.
#
# console_write_downloads_json(<file>): the files to download
# (packaging/machines.cmake), the version in their names:
#
#   [{"file", "system", "preset", "pt", "en"}, ...]

# A text as a JSON string, quotes included. A ";" is written as its
# escape, so that the string can stand in a CMake list.
function(console_json_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE ";" "\\u003b" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(console_write_programs_json file)
    set(rows)
    foreach(name IN LISTS console_programs)
        set(row "{\"name\": \"${name}\", \"folder\": \"${${name}_folder}\"")
        if(${name}_real)
            string(APPEND row ", \"real\": true")
        else()
            string(APPEND row ", \"real\": false")
        endif()
        console_json_string(cases "${PROJECT_BINARY_DIR}/cases/${name}.json")
        string(APPEND row ", \"cases\": ${cases}")
        foreach(language pt en)
            set(parts)
            foreach(part what typed answer)
                console_json_string(text "${${name}_${part}_${language}}")
                list(APPEND parts "\"${part}\": ${text}")
            endforeach()
            list(JOIN parts ", " parts)
            string(APPEND row ", \"${language}\": {${parts}}")
        endforeach()
        set(draws)
        foreach(typing IN LISTS ${name}_draw ${name}_far_draw)
            console_json_string(text "${typing}")
            list(APPEND draws "${text}")
        endforeach()
        list(JOIN draws ", " draws)
        string(APPEND row ", \"draw\": [${draws}]")
        list(APPEND rows "${row}}")
    endforeach()
    list(JOIN rows ",\n  " rows)
    console_write_if_changed(${file} "{\"count\": {\"pt\": \"${console_count_pt}\", \"en\": \"${console_count_en}\"},\n \"programs\": [\n  ${rows}\n]}\n")
endfunction()

function(console_write_downloads_json file)
    set(rows)
    foreach(download IN LISTS console_downloads)
        string(REPLACE "@VERSION@" "${PROJECT_VERSION}" name "${download}")
        set(row "{\"file\": \"${name}\", \"system\": \"${console_system_${download}}\"")
        string(APPEND row ", \"preset\": \"${console_preset_${download}}\"")
        foreach(language pt en)
            console_json_string(text "${console_for_${language}_${download}}")
            string(APPEND row ", \"${language}\": ${text}")
        endforeach()
        list(APPEND rows "${row}}")
    endforeach()
    list(JOIN rows ",\n " rows)
    console_write_if_changed(${file} "[\n ${rows}\n]\n")
endfunction()

# Writes text to file unless the file holds it already.
function(console_write_if_changed file text)
    file(WRITE ${file}.new "${text}")
    configure_file(${file}.new ${file} COPYONLY)
    file(REMOVE ${file}.new)
endfunction()
