# Compiles read_format.cpp once for each of its cases: case 0 (the reads
# the programs do) must compile; every other case (a width, a precision, a
# length, a conversion the reader does not know) must not, and the
# compiler must say why by the frame's name for it.
#
#     cmake -DCOMPILER=C++ -DFRAME=DIR -DSOURCE=read_format.cpp -P read_format.cmake
cmake_minimum_required(VERSION 3.25)
set(failures 0)
foreach(case RANGE 0 5)
    execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${FRAME} -DCASE=${case} ${SOURCE}
        RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(case EQUAL 0 AND failed)
        message("case 0, the programs' reads, does not compile:\n${said}")
        math(EXPR failures "${failures} + 1")
    elseif(case GREATER 0 AND NOT failed)
        message("case ${case} compiles, and must not")
        math(EXPR failures "${failures} + 1")
    elseif(case GREATER 0 AND NOT said MATCHES "read_format_takes_plain_d_and_f_only")
        message("case ${case} fails for another reason:\n${said}")
        math(EXPR failures "${failures} + 1")
    else()
        message("case ${case}: as it must be")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} cases not as they must be")
endif()
