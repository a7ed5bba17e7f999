// What a solution's run is, against the program's own run on the same
// input, line by line (docs/conferir.md has the rules):
//   - right: the same bytes;
//   - right but for spacing: the same but for spaces at the ends of lines,
//     or the line ends themselves (CR LF, a last line end);
//   - rounding only: every line that differs has the expected text around
//     its numbers, and each of its numbers differs from the expected one
//     by at most one unit of its last digit (as a solution computed in
//     float or double gives), one of them at least;
//   - wrong: anything else, told by its first line that differs.
// Both are compared up to the pause: what comes after the dialogue is the
// solution's pause, told apart (written as the program writes it, another
// text, or none).
#pragma once

#include <cstddef>

#include "text.h"

namespace conferir {

struct verdict {
    enum class kind { right, spacing, rounding, wrong };
    kind is = kind::right;
    // For the first line that is not right (a line, or the end of one).
    std::size_t line = 0;      // its number, from 1
    string expected;      // the line the program wrote, or "" for none
    string written;       // the line the solution wrote, or "" for none
    std::size_t column = 0;    // the first column that differs, from 1
    bool missing = false;      // the solution wrote fewer lines
    bool extra = false;        // ... or more
};

// How the solution's pause compares with the program's.
enum class pause_kind { same, other, none };

struct compared {
    verdict dialogue;
    pause_kind pause = pause_kind::none;
};

// expected: the program's whole output, whose end is pause (what its
// pause writes); written: the solution's.
compared compare(const string &expected, const string &pause, const string &written);

// A text without the spaces, tabs and line ends at its end.
string trimmed(const string &text);

// A text as a terminal shows it on one line: what is not printable
// written as \xNN, a tab as \t, a carriage return as \r, a line end as \n.
string shown(const string &line);

} // namespace conferir
