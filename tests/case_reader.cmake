# cmake -DTABLE=FILE -DOUT=FILE -P case_reader.cmake: a dialogue table
# written out as JSON by the build's reader, as the build writes each
# program's (tests/case_reader.py runs it on tables of its own).
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/lists_json.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/case_files.cmake)
console_write_cases_json(${TABLE} table.txt ${OUT})
