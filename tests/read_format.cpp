// Reads whose format the frame must refuse to compile, one a build (CASE
// names it), and the reads the programs do, which must compile (CASE 0).
// Compiled, never run, by read_format.cmake.
#include "console.h"

int main()
{
    int a = 0, b = 0;
    float x = 0;
#if CASE == 0
    console::read("%d/%d/%d", a, b, a);
    console::read("%f%f%f", x, x, x);
    console::read("%d", a);
    console::print("%7.2f %3.2f %d\n", x, x, a);
#elif CASE == 1
    console::read("%2d%d", a, b); // a width
#elif CASE == 2
    console::read("%7.2f", x); // a width and a precision
#elif CASE == 3
    console::read("%i", a); // a conversion the reader does not know
#elif CASE == 4
    console::read("%ld", a); // a length
#elif CASE == 5
    console::read("%*d%d", a); // an assignment left out
#endif
    return a + b + static_cast<int>(x);
}
