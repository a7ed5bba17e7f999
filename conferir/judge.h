// One case of a solution, judged: what it is against the program's answer
// and the same exercise's in the other arithmetics (model.h), by the rules
// of verdict.h, and what to show of it. The kinds of case, and their
// counts for a solution (a tally), for the report (report.h).
#pragma once

#include <cstddef>
#include <cstdio> // before the format attribute below, which it defines on MinGW

#include "model.h"
#include "run.h"
#include "text.h"
#include "verdict.h"

namespace conferir {

// What a case is, from the best to the worst: the order the cases shown
// in full are shown in. Up to right_status, a case is accepted unless
// --exato (tally::all_right).
enum class result {
    right,        // the same bytes
    spacing,      // but for spaces and line ends
    arithmetic,   // the exercise's formula, computed in another arithmetic
    rounding,     // its amounts written halfway away from zero
    layout,       // right with the same numbers typed on other lines
    right_status, // right, but main's status was not 0
    text,         // the numbers right, the words not
    late_prompt,  // at a terminal, waited for a read before its prompt
    wrong,
    status,       // wrong, and ended with a status other than 0
    crashed,
    too_much,
    timed_out,
    not_run
};

struct tally {
    std::size_t total = 0, right = 0, spacing = 0, arithmetic = 0, rounding = 0, layout = 0,
                right_status = 0, text = 0, late_prompt = 0, wrong = 0, status = 0, crashed = 0,
                too_much = 0, timed_out = 0, not_run = 0;
    std::size_t read_one_line = 0, read_by_lines = 0; // of the layout cases: what the solution reads
    std::size_t pause_same = 0, pause_other = 0, pause_none = 0, pause_wait = 0;
    std::size_t terminal_codes = 0;
    const conferir::arithmetic *in = nullptr; // of the arithmetic cases, the one they share
    unsigned shared = ~0u;                    // which other answers every one of them is

    void count(result r)
    {
        ++total;
        std::size_t *each[] = {&right,        &spacing, &arithmetic, &rounding, &layout,
                               &right_status, &text,    &late_prompt, &wrong,    &status,
                               &crashed,      &too_much, &timed_out,  &not_run};
        ++*each[static_cast<int>(r)];
    }
    bool all_right(bool exact) const
    {
        return right + (exact ? 0 : spacing + arithmetic + rounding + layout + right_status) == total;
    }
};

// A case's answers: the program's own, and the same exercise's in the
// other arithmetics (model.h), as the program would write them here.
struct answers {
    outcome ours;
    list<model_answer> others;
    list<string> written; // each of others as the program writes: its line ends, its pause
    std::size_t dialogue = 0; // the characters other than blanks of the program's dialogue
    string program;           // the exercise's program, which gave ours
};

// What one case of a solution is: its result, and where it is not right,
// what to show of it (the lines after the case's heading).
struct judged {
    result is = result::right;
    string what; // the heading's words
    string lines;
    unsigned in = 0; // for an arithmetic case: each other answer it is (bit i: the i-th)
};

// A text in quotes, as a terminal shows it on one line.
string quoted(const string &typed);

// A dialogue as the exercise's program writes it on this system: on
// Windows each line end as CR LF, as a text stream writes it.
string as_the_program_writes(const string &dialogue);

// printf's format, checked as the C library that runs it reads it (MinGW's
// own where it stands in for Windows').
#ifdef __MINGW_PRINTF_FORMAT
string formatted(const char *format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
#else
string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
#endif

// What the solution's run (theirs) is on a case whose answers are ours,
// its prompts those the exercise writes; counts in t what the report says
// apart (the pause, a terminal's codes).
judged judge(const outcome &theirs, const answers &ours, const string &pause, const char *prompts,
             tally &t);

} // namespace conferir
