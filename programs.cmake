# The programs: the one list of them, in the order they are shown. The
# build, the install, the manual pages, the LEIAME.txt files, the .deb's
# description and changelog, the web page's list, the benchmark and the
# tests of every program are made from it, and so is every text's count of
# them. A row:
#
#   program(NAME FOLDER [REAL]
#       PT <what it is> <what to type> <what it answers>
#       EN <what it is> <what to type> <what it answers>
#       DRAW <typing>... [FAR <typing>...])
#
# NAME's one main is FOLDER/NAME.cpp, and its dialogue table is
# FOLDER/dialogue.txt (docs/case-files.md), whose prompts and first case
# are the example of its manual page. REAL: its results are real numbers,
# checked against the exact model of its formulas (tests/real_model.py).
# What it does is said in Portuguese (PT) and English (EN), as the manual
# pages and LEIAME.txt say it.
#
# DRAW: what a user of the exercise types, from its real range, for the
# random runs that check it; each typing is a text, one of them chosen for
# each run, with every number in it drawn where it stands in braces:
#   {A..B}      a whole number from A to B
#   {A..B.N}    a number from A to B with up to N decimals
#   {int}       a whole number of 32 bits, as often near either end as not
#   {X|Y|...}   one of the texts X, Y, ... (a text may stand more than once)
# FAR: what else the random runs draw, beyond what the exercise asks its
# user to type; conferir draws it only with --todos.
#
# Read by CMake (include, and cmake -P for the manual pages); the build
# writes it out as programs.json for the scripts that read it (the tests,
# the benchmark, the web page).

set(console_programs)
function(program name folder)
    set(console_programs ${console_programs} ${name} PARENT_SCOPE)
    set(${name}_folder ${folder} PARENT_SCOPE)
    # Each argument is read by its index: a description may hold a ";",
    # which a list would split.
    set(at 2)
    set(real OFF)
    if(ARGV2 STREQUAL "REAL")
        set(real ON)
        set(at 3)
    endif()
    set(${name}_real ${real} PARENT_SCOPE)
    foreach(language pt en)
        string(TOUPPER ${language} upper)
        math(EXPR last "${at} + 3")
        if(NOT ARGC GREATER last OR NOT "${ARGV${at}}" STREQUAL "${upper}")
            message(FATAL_ERROR "programs.cmake: ${name}: ${upper} and three texts wanted")
        endif()
        foreach(part what typed answer)
            math(EXPR at "${at} + 1")
            set(${name}_${part}_${language} "${ARGV${at}}" PARENT_SCOPE)
        endforeach()
        math(EXPR at "${at} + 1")
    endforeach()
    if(NOT at LESS ARGC OR NOT "${ARGV${at}}" STREQUAL "DRAW")
        message(FATAL_ERROR "programs.cmake: ${name}: DRAW and what a user types wanted")
    endif()
    set(draw)
    set(far)
    set(into draw)
    math(EXPR at "${at} + 1")
    while(at LESS ARGC)
        if("${ARGV${at}}" STREQUAL "FAR")
            set(into far)
        else()
            list(APPEND ${into} "${ARGV${at}}")
        endif()
        math(EXPR at "${at} + 1")
    endwhile()
    if(NOT draw)
        message(FATAL_ERROR "programs.cmake: ${name}: nothing to DRAW")
    endif()
    set(${name}_draw "${draw}" PARENT_SCOPE)
    set(${name}_far_draw "${far}" PARENT_SCOPE)
endfunction()

program(weekday dates/weekday
    PT "o dia da semana de uma data de 2008"
       "uma data como dia/mês/ano, por exemplo 15/3/2008; o ano pode ser 2008 ou 8"
       "o dia da semana dessa data; \"data invalida\" para um dia ou um mês que não existe; nada para outro ano"
    EN "the day of the week of a date of 2008"
       "a date as day/month/year, such as 15/3/2008; the year may be 2008 or 8"
       "the day of the week of that date; \"data invalida\" for a day or a month that does not exist; nothing for another year"
    DRAW "{1..31}/{1..12}/{2008|2008|2008|8|08|2007|2009}\n")

program(monthname dates/monthname
    PT "o nome do mês de um número de 1 a 12"
       "um número inteiro"
       "o nome do mês; \"Mes Invalido\" para qualquer outro número"
    EN "the name of the month of a number from 1 to 12"
       "a whole number"
       "the name of the month; \"Mes Invalido\" for any other number"
    DRAW "{-1..13}\n")

program(sumfour integers/sumfour
    PT "a soma de quatro números inteiros"
       "quatro números inteiros, na mesma linha do pedido ou em várias"
       "a soma dos quatro"
    EN "the sum of four whole numbers"
       "four whole numbers, on the line of the prompt or over several"
       "the sum of the four"
    DRAW "{-1000..1000} {-1000..1000} {-1000..1000} {-1000..1000}\n"
         "{-1000..1000}\n{-1000..1000}\n{-1000..1000}\n{-1000..1000}\n"
    FAR "{int} {int} {int} {int}\n" "{int}\n{int}\n{int}\n{int}\n")

program(digitswap integers/digitswap
    PT "os dois dígitos de um número, em ordem inversa"
       "um número inteiro de dois dígitos"
       "o dígito das unidades e logo depois o das dezenas: 45 vira 54"
    EN "the two digits of a number, swapped"
       "a whole number of two digits"
       "the units digit and right after it the tens digit: 45 becomes 54"
    DRAW "{10..99}\n" FAR "{-99..-10}\n" "{0..9}\n" "{int}\n")

program(gradeavg averages/gradeavg REAL
    PT "a média de três notas"
       "três notas, com ponto decimal (7.5)"
       "a média, com duas casas decimais"
    EN "the mean of three grades"
       "three grades, with a decimal point (7.5)"
       "the mean, with two decimals"
    DRAW "{0..10.2} {0..10.2} {0..10.2}\n" "{0..10.2}\n{0..10.2}\n{0..10.2}\n")

program(weightedavg averages/weightedavg REAL
    PT "a média ponderada de três notas com três pesos"
       "três notas e, no segundo pedido, os seus três pesos"
       "a média ponderada, com duas casas decimais"
    EN "the weighted mean of three grades with three weights"
       "three grades and, at the second prompt, their three weights"
       "the weighted mean, with two decimals"
    DRAW "{0..10.2} {0..10.2} {0..10.2}\n{1..5} {1..5} {1..5}\n")

program(taxcalc salary/taxcalc REAL
    PT "o imposto de 10% sobre um salário e o salário a receber"
       "o salário base, com ponto decimal (1500.50)"
       "o imposto e o salário a receber, que é o salário mais 50 menos o imposto"
    EN "a 10% tax on a salary and the salary to be received"
       "the base salary, with a decimal point (1500.50)"
       "the tax and the salary to be received, which is the salary plus 50 minus the tax"
    DRAW "{0..100000.2}\n")

program(netpay salary/netpay REAL
    PT "a gratificação de 5%, o imposto de 7% e o salário a receber"
       "o salário base, com ponto decimal (1500.50)"
       "a gratificação, o imposto e o salário a receber, que é o salário mais a gratificação menos o imposto"
    EN "a 5% bonus, a 7% tax and the salary to be received"
       "the base salary, with a decimal point (1500.50)"
       "the bonus, the tax and the salary to be received, which is the salary plus the bonus minus the tax"
    DRAW "{0..100000.2}\n")

program(raisepct salary/raisepct REAL
    PT "o aumento de um percentual informado e o novo salário"
       "o salário atual e, no segundo pedido, o percentual de aumento"
       "o valor do aumento e o novo salário"
    EN "a raise of the percentage typed, and the new salary"
       "the current salary and, at the second prompt, the raise in percent"
       "the amount of the raise and the new salary"
    DRAW "{0..100000.2}\n{0..100.2}\n" "{0..100000.2} {0..100.2}\n")

program(fixedraise salary/fixedraise REAL
    PT "o aumento fixo de 25% e o novo salário"
       "o salário, com ponto decimal (1500.50)"
       "o valor do aumento e o novo salário"
    EN "a fixed raise of 25%, and the new salary"
       "the salary, with a decimal point (1500.50)"
       "the amount of the raise and the new salary"
    DRAW "{0..100000.2}\n")

# How many programs there are, in words: console_count_pt and
# console_count_en ("dez", "ten"), and with a capital (console_Count_pt,
# console_Count_en); a number beyond twenty in figures.
list(LENGTH console_programs console_program_count)
set(number_words_pt um dois três quatro cinco seis sete oito nove dez onze doze treze catorze
    quinze dezesseis dezessete dezoito dezenove vinte)
set(number_words_en one two three four five six seven eight nine ten eleven twelve thirteen
    fourteen fifteen sixteen seventeen eighteen nineteen twenty)
foreach(language pt en)
    if(console_program_count GREATER 20)
        set(console_count_${language} ${console_program_count})
    else()
        math(EXPR index "${console_program_count} - 1")
        list(GET number_words_${language} ${index} console_count_${language})
    endif()
    string(SUBSTRING "${console_count_${language}}" 0 1 first)
    string(SUBSTRING "${console_count_${language}}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    set(console_Count_${language} "${first}${rest}")
endforeach()
