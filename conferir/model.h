// The answers of an exercise whose results are real numbers as a student
// computes them in the arithmetic students use: the exercise's own source
// built again in each (model/console.h), run in conferir's memory on a
// case's input. A solution whose numbers are exactly one of these has the
// right formula, computed in another arithmetic than the exercise asks.
#pragma once

#include "text.h"

namespace conferir {

// One arithmetic a formula may be computed in, as the report names it.
struct arithmetic {
    const char *name;        // "double", for the verdict's "certo, calculado em double"
    const char *explained;   // what a student writes to compute so
    bool exercise;           // the exercise's own
};

struct model_answer {
    const arithmetic *in;
    bool ties_away;  // its amounts written halfway cases away from zero (msvcrt's printf)
    string dialogue; // what it writes up to its pause, each line ended by "\n"
};

// Every answer of the exercise name to input that differs from the one of
// the exercise's own arithmetic; none for an exercise of whole numbers.
list<model_answer> model_answers(const char *name, const string &input);

} // namespace conferir
