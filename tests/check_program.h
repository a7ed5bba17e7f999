// What the check programs (extended_check, real_check) share: their
// command line, PROGRAM [COUNT [SEED]], and the random bits their operands
// are drawn from.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The command line: how many operands to check and the seed they are drawn
// from, each a whole number, both optional. Anything else gets the usage
// line on stderr, and --help gets it on stdout; exit_status then says how
// the program ends at once.
struct count_and_seed {
    std::uint64_t count;
    std::uint64_t seed;
    int exit_status = -1;
};

inline bool whole_number(const char *text, std::uint64_t &value)
{
    if (*text < '0' || *text > '9')
        return false;
    char *end;
    value = std::strtoull(text, &end, 10);
    return *end == '\0';
}

inline count_and_seed read_command_line(int argc, char **argv, const char *usage,
                                        count_and_seed given)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        given.exit_status = 0;
    } else if (argc > 3 || (argc > 1 && !whole_number(argv[1], given.count)) ||
               (argc > 2 && !whole_number(argv[2], given.seed))) {
        std::fputs(usage, stderr);
        given.exit_status = 2;
    }
    return given;
}

// splitmix64: plain arithmetic that gives the same sequence for a seed on
// every target.
class random_bits {
public:
    explicit random_bits(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};
