# Makes the manual page of one program in one language, and its gzipped
# copy as Debian installs them (gzip -9n: no name, no time stamp):
#
#   cmake -DNAME=weekday -DLANGUAGE=pt|en -DCASES=tests/cases/weekday.txt
#         -DPROGRAMS=packaging/programs.cmake -DVERSION=1.0.0 -DDATE=2026-12-24
#         -DOUTPUT=man/pt_BR/man1/weekday.1 -P manual.cmake
#
# Every page has the same sections; what differs comes from programs.cmake
# (what the program does) and from the dialogue table (its prompts and its
# first case, which is the example).
include(${PROGRAMS})

# ---- The words of each language ------------------------------------------

set(title_pt "Exercícios de lógica")
set(title_en "Logic exercises")
set(name_pt "NOME")
set(name_en "NAME")
set(synopsis_pt "SINOPSE")
set(synopsis_en "SYNOPSIS")
set(description_pt "DESCRIÇÃO")
set(description_en "DESCRIPTION")
set(dialogue_pt "O diálogo")
set(dialogue_en "The dialogue")
set(exit_pt "STATUS DE SAÍDA")
set(exit_en "EXIT STATUS")
set(example_pt "EXEMPLO")
set(example_en "EXAMPLE")
set(see_pt "VEJA TAMBÉM")
set(see_en "SEE ALSO")

set(intro_pt "é um dos dez programas do pacote exercicios, cada um deles um exercício de lógica de programação: pede alguns números, faz uma conta e mostra o resultado, em português. Não recebe argumentos nem opções; lê a entrada padrão e escreve na saída padrão.")
set(intro_en "is one of the ten programs of the exercicios package, each of them an exercise in programming logic: it asks for a few numbers, does one calculation and shows the result, in Portuguese. It takes no arguments or options; it reads standard input and writes standard output.")
set(prompts_pt "O programa pede:")
set(prompts_en "The program asks:")
set(second_pt "e, depois que o primeiro pedido tem seus números:")
set(second_en "and, once the first prompt has its numbers:")
set(type_pt "Digite")
set(type_en "Type")
set(then_type_pt "Depois, tecle Enter.")
set(then_type_en "Then press Enter.")
set(answer_pt "O programa responde com")
set(answer_en "The program answers with")
set(reading_pt "Os números decimais usam o ponto (7.5); uma vírgula encerra o número, e 1500,50 é lido como 1500. Um número que não pôde ser lido vale 0.")
set(reading_en "Decimal numbers use the full stop (7.5); a comma ends a number, so 1500,50 reads as 1500. A number that could not be read is 0.")
set(pause_pt "Por fim escreve \\(lqPressione qualquer tecla para continuar . . .\\(rq e espera uma tecla, sem Enter, antes de terminar; uma tecla apertada logo depois do resultado, antes que ele pudesse ser lido, não conta. Se a entrada não é o terminal do programa (um arquivo, um pipe), não espera.")
set(pause_en "At the end it writes \\(lqPressione qualquer tecla para continuar . . .\\(rq (press any key to go on) and waits for one key, without Enter, before it ends; a key pressed right after the result, before it could be read, does not count. Where its input is not its own terminal (a file, a pipe), it does not wait.")
set(status_pt "0, seja qual for a entrada. A tecla de interrupção (Ctrl+C) durante uma leitura ou a pausa encerra o programa pelo sinal SIGINT, como encerra qualquer programa: o shell mostra o status 130.")
set(status_en "0, whatever the input. The interrupt key (Ctrl+C) at a read or at the pause ends the program by SIGINT, as it ends any program: the shell shows status 130.")

# ---- Text as roff --------------------------------------------------------

# Accented letters as groff's own names of them, so that the page renders
# alike whatever the reader's encoding; backslashes escaped, and a line
# never begins with a control character.
function(roff out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "\\e(lq" "\\(lq" text "${text}")
    string(REPLACE "\\e(rq" "\\(rq" text "${text}")
    foreach(pair á='a à=`a â=^a ã=~a é='e ê=^e í='i ó='o ô=^o õ=~o ú='u ç=,c
                 Á='A É='E Í='I Ó='O Ú='U Ç=,C Ã=~A)
        string(REPLACE "=" ";" pair "${pair}")
        list(GET pair 0 letter)
        list(GET pair 1 glyph)
        string(REPLACE "${letter}" "\\[${glyph}]" text "${text}")
    endforeach()
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    # The pause's words are shown as the program writes them: its dots
    # neither broken apart nor stretched by justification.
    string(REPLACE "continuar . . ." "continuar\\ .\\ .\\ ." text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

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

set(quoted_string "\"([^\"\\\\]|\\\\.)*\"")
file(STRINGS ${CASES} table_lines ENCODING UTF-8)
set(prompts)
set(typed)
foreach(line IN LISTS table_lines)
    if(line MATCHES "^prompt +(${quoted_string})")
        unquote(prompt "${CMAKE_MATCH_1}")
        list(APPEND prompts "${prompt}")
    elseif(NOT first_case AND line MATCHES "^${quoted_string}")
        string(REGEX MATCHALL "${quoted_string}" strings "${line}")
        list(GET strings 0 given)
        list(GET strings 1 printed)
        unquote(typed "${given}")
        unquote(printed "${printed}")
        set(first_case TRUE)
    endif()
endforeach()
if(NOT prompts OR NOT first_case)
    message(FATAL_ERROR "manual.cmake: no prompt or no case in ${CASES}")
endif()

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
set(others)
foreach(other IN LISTS console_programs)
    if(NOT other STREQUAL NAME)
        list(APPEND others "\\fB${other}\\fR(1)")
    endif()
endforeach()
list(JOIN others ",\n" others)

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

file(WRITE ${OUTPUT} "${page}")
# gzip -9n: the time stamp in the gzip header is the one given here.
set(ENV{SOURCE_DATE_EPOCH} 0)
file(ARCHIVE_CREATE OUTPUT ${OUTPUT}.gz PATHS ${OUTPUT} FORMAT raw COMPRESSION GZip
    COMPRESSION_LEVEL 9)
