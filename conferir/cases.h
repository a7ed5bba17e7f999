// The cases a solution is checked on: the program's dialogue table (made
// into this program when it is built, from tests/cases/NAME.txt), and
// inputs drawn from what a user of the exercise types (the program's
// DRAW in programs.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

#include "text.h"

namespace conferir {

struct table_case {
    const char *typed;
    std::size_t size; // of typed, which may hold a NUL
    bool odd;         // not what the exercise asks a user to type
    bool far;         // what it asks, but beyond what a user of it types
};

struct program_row {
    const char *name;
    const char *prompts;      // every prompt, as a pipe gets them: one after another
    std::size_t prompt_count; // how many: one for each read
    const char *const *draws; // each a typing, its numbers in braces:
    std::size_t draw_count;   // what a user of the exercise types,
    std::size_t far_count;    // then what none does (FAR in programs.cmake)
    const table_case *cases;
    std::size_t case_count;
};

// Every program of the list, in its order (made from programs.cmake).
extern const program_row programs[];
extern const std::size_t program_count;

const program_row *find_program(const string &name);

// splitmix64: the same numbers for a seed on every system.
class random_numbers {
public:
    explicit random_numbers(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // A whole number from low to high, both included.
    std::int64_t between(std::int64_t low, std::int64_t high);
    // An index into count things.
    std::size_t below(std::size_t count) { return static_cast<std::size_t>(next() % count); }

private:
    std::uint64_t state_;
};

// One typing, its numbers drawn where they stand in braces:
//   {A..B}     a whole number from A to B
//   {A..B.N}   a number from A to B with up to N decimals
//   {int}      a whole number of 32 bits, as often near either end as not
//   {X|Y|...}  one of the texts X, Y, ...
string draw(const char *typing, random_numbers &random);

struct check_case {
    string typed;
    bool odd;
    bool far;
    bool drawn;
};

// The cases of a program: its table's (the odd and far ones only where
// wanted), then count drawn ones (from FAR too where those are wanted).
list<check_case> cases_of(const program_row &row, bool with_odd, std::size_t count,
                                 random_numbers &random);

} // namespace conferir
