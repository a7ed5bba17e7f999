# Makes the manual page of one program in one language, and its gzipped
# copy as Debian installs them (gzip -9n: no name, no time stamp):
#
#   cmake -DNAME=weekday -DLANGUAGE=pt|en -DCASES=dates/weekday/dialogue.txt
#         -DPROGRAMS=programs.cmake -DVERSION=1.0.0 -DDATE=2026-12-24
#         [-DALSO=conferir] -DOUTPUT=man/pt_BR/man1/weekday.1 -P manual.cmake
#
# Every program's page has the same sections, in the words of
# texts/manual.LANGUAGE.txt; what differs comes from programs.cmake (what
# the program does, and the others it names) and from the dialogue table
# (its prompts and its first case, which is the example). ALSO names the
# other commands of the package, which every page names too.
#
# A command that is not one of the programs has its page written out
# whole, in texts/NAME.LANGUAGE.1 (CASES is not given): roff with the
# accented letters as they are, and @VERSION@, @DATE@, @COUNT@ (how many
# programs there are) and @OTHERS@ (the others it names, as a list); its
# lines of comment (.\") are left out.
include(${PROGRAMS})

# ---- The words of its language ------------------------------------------

include(${CMAKE_CURRENT_LIST_DIR}/texts.cmake)
set(COUNT "${console_count_${LANGUAGE}}")

# ---- Text as roff --------------------------------------------------------

# Accented letters as groff's own names of them, so that the page renders
# alike whatever the reader's encoding; and the pause's words as the
# program writes them: its dots neither broken apart nor stretched by
# justification.
function(groff_letters out text)
    foreach(pair á='a à=`a â=^a ã=~a é='e ê=^e í='i ó='o ô=^o õ=~o ú='u ç=,c
                 Á='A À=`A Â=^A Ã=~A É='E Ê=^E Í='I Ó='O Ô=^O Õ=~O Ú='U Ç=,C)
        string(REPLACE "=" ";" pair "${pair}")
        list(GET pair 0 letter)
        list(GET pair 1 glyph)
        string(REPLACE "${letter}" "\\[${glyph}]" text "${text}")
    endforeach()
    string(REPLACE "continuar . . ." "continuar\\ .\\ .\\ ." text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff: backslashes escaped, a line never begun by a control
# character, and groff's letters.
function(roff out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "\\e(lq" "\\(lq" text "${text}")
    string(REPLACE "\\e(rq" "\\(rq" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    groff_letters(text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The page written to OUTPUT, and gzipped beside it (gzip -9n: the time
# stamp in the gzip header is the one given here).
function(write_page page)
    file(WRITE ${OUTPUT} "${page}")
    set(ENV{SOURCE_DATE_EPOCH} 0)
    file(ARCHIVE_CREATE OUTPUT ${OUTPUT}.gz PATHS ${OUTPUT} FORMAT raw COMPRESSION GZip
        COMPRESSION_LEVEL 9)
endfunction()

# The others a page names: every program, and the package's other commands.
set(others)
foreach(other IN LISTS console_programs ALSO)
    if(NOT other STREQUAL NAME)
        list(APPEND others "\\fB${other}\\fR(1)")
    endif()
endforeach()
list(JOIN others ",\n" others)

# ---- A page written out whole ----------------------------------------------

if(NOT CASES)
    set(OTHERS "${others}")
    file(READ ${CMAKE_CURRENT_LIST_DIR}/texts/${NAME}.${LANGUAGE}.1 page)
    string(REGEX REPLACE "(^|\n)\\.\\\\\"[^\n]*" "" page "${page}")
    string(REGEX REPLACE "^\n+" "" page "${page}")
    string(CONFIGURE "${page}" page @ONLY)
    groff_letters(page "${page}")
    write_page("${page}")
    return()
endif()

# ---- A program's page: the words of its language ----------------------------

set(words ${CMAKE_CURRENT_LIST_DIR}/texts/manual.${LANGUAGE}.txt)
foreach(part title name synopsis description dialogue exit example see intro prompts second type
             then_type answer reading pause status)
    console_text(${part}_${LANGUAGE} ${words} ${part})
    string(CONFIGURE "${${part}_${LANGUAGE}}" ${part}_${LANGUAGE} @ONLY)
endforeach()

# A C string of the dialogue table (with its quotes) as the text it stands for.
function(unquote out quoted)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" text "${quoted}")
    string(ASCII 1 backslash) # stands for an escaped backslash meanwhile
    string(REPLACE "\\\\" "${backslash}" text "${text}")
    string(REPLACE "\\n" "\n" text "${text}")
    string(REPLACE "\\t" "\t" text "${text}")
    string(REPLACE "\\\"" "\"" text "${text}")
    string(REPLACE "${backslash}" "\\" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# ---- The dialogue table: the prompts and the first case ------------------

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/case_files.cmake)
console_read_cases(${CASES} table)
if(NOT table_prompts OR table_count EQUAL 0)
    message(FATAL_ERROR "manual.cmake: no prompt or no case in ${CASES}")
endif()
set(prompts)
foreach(prompt IN LISTS table_prompts)
    unquote(prompt "${prompt}")
    list(APPEND prompts "${prompt}")
endforeach()
unquote(typed "${table_typed_0}")
unquote(printed "${table_printed_0}")

# The example: each prompt, the line typed after it (in bold), the answer
# and the pause, as the terminal shows them.
string(REGEX REPLACE "\n$" "" typed "${typed}")
string(REPLACE "\n" ";" typed_lines "${typed}")
set(example_text "$ \\fB${NAME}\\fR\n")
set(index 0)
foreach(prompt IN LISTS prompts)
    list(GET typed_lines ${index} line)
    roff(prompt_text "${prompt}")
    roff(line "${line}")
    string(REGEX REPLACE " *\n$" "\n" prompt_text "${prompt_text}")
    string(APPEND example_text "${prompt_text}\\fB${line}\\fR\n")
    math(EXPR index "${index} + 1")
endforeach()
roff(printed_text "${printed}")
string(REGEX REPLACE " +\n" "\n" printed_text "${printed_text}")
string(APPEND example_text "${printed_text}Pressione qualquer tecla para continuar . . .\n")

# The prompts, each in a block of its own as the terminal shows it.
set(prompt_block "")
foreach(prompt IN LISTS prompts)
    roff(text "${prompt}")
    string(REGEX REPLACE "[ \n]+$" "" text "${text}")
    if(prompt_block)
        roff(second "${second_${LANGUAGE}}")
        string(APPEND prompt_block "${second}\n")
    endif()
    string(APPEND prompt_block ".PP\n.RS\n.nf\n${text}\n.fi\n.RE\n")
endforeach()

# ---- The page --------------------------------------------------------------

string(TOUPPER ${NAME} upper)

foreach(part title name synopsis description dialogue exit example see intro prompts type
             then_type answer reading pause status)
    roff(${part} "${${part}_${LANGUAGE}}")
endforeach()
roff(what "${${NAME}_what_${LANGUAGE}}")
roff(what_typed "${${NAME}_typed_${LANGUAGE}}")
roff(what_answered "${${NAME}_answer_${LANGUAGE}}")

# Left-aligned, with no word broken at a line's end: groff knows no
# Portuguese hyphenation (it broke "sem-ana" by English rules), and a
# program's name must stay whole.
set(page ".TH ${upper} 1 ${DATE} \"exercicios ${VERSION}\" \"${title}\"
.ad l
.nh
.SH ${name}
${NAME} \\- ${what}
.SH ${synopsis}
.B ${NAME}
.SH ${description}
.B ${NAME}
${intro}
.SS ${dialogue}
${prompts}
${prompt_block}.PP
${type} ${what_typed}. ${then_type}
${answer} ${what_answered}.
.PP
${reading}
.PP
${pause}
.SH ${exit}
${status}
.SH ${example}
.nf
.RS
${example_text}.RE
.fi
.SH ${see}
${others}
")

write_page("${page}")
