// What a solution's run is, against the program's own run on the same
// input, line by line (docs/conferir.md has the rules):
//   - right: the same bytes;
//   - right but for spacing: the same once spaces, tabs and line ends are
//     left out wherever they stand (a console shows a line end after a
//     prompt as the user's own Enter), but for those between two digits,
//     which keep two numbers apart;
//   - the numbers right, the text not: the numbers of the results are
//     the expected ones, and words differ (or a prompt is missing);
//   - wrong: anything else, told by its first line that differs.
// Numbers computed in another arithmetic than the exercise's are told by
// comparing with that arithmetic's answer (model.h), by these same rules.
// A terminal's control sequences (a cleared screen) are taken out of what
// the solution writes first, and said.
// Both are compared up to the pause: what comes after the dialogue is the
// solution's pause, told apart (written as the program writes it, another
// text, or none).
#pragma once

#include <cstddef>

#include "text.h"

namespace conferir {

struct verdict {
    enum class kind { right, spacing, text, wrong };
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

// Where only the text differs, what it is most like.
enum class text_hint { none, accents, capitals, punctuation, missing_prompt };

struct compared {
    verdict dialogue;
    pause_kind pause = pause_kind::none;
    text_hint hint = text_hint::none;
    bool terminal_codes = false; // control sequences were taken out
};

// expected: the program's whole output, whose end is pause (what its
// pause writes), and whose beginning is prompts (all its prompts, as a
// pipe gets them); written: the solution's.
compared compare(const string &expected, const string &pause, const string &prompts,
                 const string &written);

// A text without the spaces, tabs and line ends at its end.
string trimmed(const string &text);

// A text as a terminal shows it on one line: what is not printable
// written as \xNN, a tab as \t, a carriage return as \r, a line end as \n.
string shown(const string &line);

} // namespace conferir
