# Reading the packages' prose from its text files, and breaking it into
# lines. Included by the rules of each text (leiame.cmake, debian.cmake)
# and by the manual page's script (manual.cmake).
#
# A text file holds named pieces, each after its name in brackets on a line
# of its own, up to the next name; lines before the first name, and lines
# beginning with "#", are for the reader of the file:
#
#   [start archive linux]
#   Abra um terminal na pasta onde os arquivos foram descompactados e
#   digite, por exemplo, ./bin/weekday

# console_text(<variable> <file> <name>): the piece of file that name names,
# without the line ends at its end. @NAME@ in it is left for the caller.
function(console_text variable file name)
    file(READ ${file} all)
    string(REGEX REPLACE "(^|\n)#[^\n]*" "" all "${all}")
    string(FIND "\n${all}" "\n[${name}]\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${file} has no piece [${name}]")
    endif()
    string(LENGTH "[${name}]\n" skip)
    math(EXPR at "${at} + ${skip}")
    string(SUBSTRING "${all}" ${at} -1 piece)
    string(FIND "${piece}" "\n[" end)
    if(NOT end EQUAL -1)
        string(SUBSTRING "${piece}" 0 ${end} piece)
    endif()
    string(REGEX REPLACE "\n+$" "" piece "${piece}")
    set(${variable} "${piece}" PARENT_SCOPE)
endfunction()

# console_wrap(<variable> <text> <indent> [<first indent>]): text broken at
# spaces into lines of at most 76 characters, each begun by indent (the
# first by first indent, where it is given) and ended by a line end. A
# character of Portuguese beyond ASCII is two bytes in UTF-8, the first of
# them 0xC3: that one is not counted.
string(ASCII 195 console_utf8_lead)
string(ASCII 31 console_list_guard) # a list separator, kept out of the way while the text is a list

# console_columns(<variable> <text>): how many columns text takes.
function(console_columns variable text)
    string(LENGTH "${text}" length)
    string(REGEX MATCHALL "${console_utf8_lead}" leads "${text}")
    list(LENGTH leads wide)
    math(EXPR length "${length} - ${wide}")
    set(${variable} ${length} PARENT_SCOPE)
endfunction()

# console_underlined(<variable> <text> <character>): text and, on the line
# below it, character as many times as text has columns.
function(console_underlined variable text character)
    console_columns(columns "${text}")
    string(REPEAT "${character}" ${columns} rule)
    set(${variable} "${text}\n${rule}" PARENT_SCOPE)
endfunction()

function(console_wrap variable text indent)
    set(first "${indent}")
    if(ARGC GREATER 3)
        set(first "${ARGV3}")
    endif()
    string(REPLACE ";" "${console_list_guard}" text "${text}")
    string(REPLACE " " ";" words "${text}")
    set(wrapped "")
    set(line "")
    set(begin "${first}")
    foreach(word IN LISTS words)
        console_columns(length "${begin}${line} ${word}")
        if(line STREQUAL "")
            set(line "${word}")
        elseif(length GREATER 76)
            string(APPEND wrapped "${begin}${line}\n")
            set(line "${word}")
            set(begin "${indent}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    string(APPEND wrapped "${begin}${line}\n")
    string(REPLACE "${console_list_guard}" ";" wrapped "${wrapped}")
    set(${variable} "${wrapped}" PARENT_SCOPE)
endfunction()

# console_write_text(<file> <text> <line ends>): text (with \n line ends)
# written with the line ends given (UNIX or CRLF), only where it changes.
function(console_write_text file text line_ends)
    if(line_ends STREQUAL "CRLF")
        string(REPLACE "\n" "\r\n" text "${text}")
    endif()
    file(WRITE ${file}.new "${text}")
    configure_file(${file}.new ${file} COPYONLY)
    file(REMOVE ${file}.new)
endfunction()
