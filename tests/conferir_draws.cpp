// What conferir draws for a seed, for tests/draws.py to draw again with the
// harness and compare: for each program of the list, COUNT typings picked
// from its draws (DRAW, then FAR) and drawn, one line each,
//
//     NAME <tab> which draw <tab> the typing, its line ends as \n
//
//     conferir_draws SEED COUNT
#include <cstdio>
#include <cstdlib>

#include "cases.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: conferir_draws SEED COUNT\n");
        return 2;
    }
    conferir::random_numbers random(std::strtoull(argv[1], nullptr, 10));
    const long count = std::strtol(argv[2], nullptr, 10);
    for (std::size_t p = 0; p < conferir::program_count; ++p) {
        const conferir::program_row &row = conferir::programs[p];
        for (long k = 0; k < count; ++k) {
            std::size_t which = random.below(row.draw_count + row.far_count);
            conferir::string text = conferir::draw(row.draws[which], random);
            std::printf("%s\t%zu\t", row.name, which);
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\n')
                    std::fputs("\\n", stdout);
                else
                    std::putchar(text[i]);
            }
            std::putchar('\n');
        }
    }
    return 0;
}
