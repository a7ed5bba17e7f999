// What conferir says of a solution beside its cases: the summary line of
// its counts, its pause, the notes, and the teacher's table (--tabela).
#pragma once

#include <cstddef>

#include "judge.h"
#include "text.h"

namespace conferir {

// "N de M casos certos", then each other count.
string summary_of(const tally &t);

// Whether the solution's pause wrote what the program's does (pause), in
// the cases whose dialogue was compared: a line, or none where there were
// none.
void say_pause(const tally &t, const string &pause);

// The notes after the cases, each said where its cases are.
extern const char asked_arithmetic[], rounding_note[], one_line_note[], by_lines_note[], text_note[],
    terminal_codes_note[];

// The teacher's table: its header, and a solution's row: its verdict
// ("passa", "nao passa", "nao roda"), its counts, its first failing case
// (0 for none).
extern const char table_header[];
void say_row(const string &solution, const char *verdict, const tally &t, std::size_t first_failing);

} // namespace conferir
