// How a read works through its scanf format. Each piece of the format is
// read with scanf itself, so every C library reads the same characters as
// a single scanf call with the whole format would; only the value of a
// whole number beyond 32 bits is the frame's own rule (scanf leaves it
// undefined, and C libraries differ: glibc keeps the low 32 bits of a
// 64-bit value, mingw-w64 holds it at the range's ends).
#include <cctype>
#include <climits>
#include <cstdio>

#include "console.h"

namespace console {

namespace {

// Reads one whole number as %d does: white space, an optional sign and the
// whole run of decimal digits, at least one. Its value is held at the
// nearest end of the 32-bit range, however many digits it has.
bool read_int(int &value)
{
    char sign[2] = "";
    if (std::scanf(" %1[+-]", sign) == EOF)
        return false;
    bool negative = sign[0] == '-';
    // The digits, a piece at a time, so that any number of them is taken.
    char digits[20];
    if (std::scanf("%19[0123456789]", digits) != 1)
        return false;
    const long long beyond = -static_cast<long long>(INT_MIN); // 2^31
    long long magnitude = 0;
    do {
        for (const char *d = digits; *d != '\0'; ++d)
            magnitude = magnitude >= beyond ? beyond : magnitude * 10 + (*d - '0');
    } while (std::scanf("%19[0123456789]", digits) == 1);
    if (magnitude > beyond)
        magnitude = beyond;
    if (negative)
        value = static_cast<int>(-magnitude);
    else
        value = static_cast<int>(magnitude >= beyond ? INT_MAX : magnitude);
    return true;
}

bool read_float(float &value)
{
    return std::scanf("%f", &value) == 1;
}

// A literal character of the format, which must be the very next one.
bool read_literal(char c)
{
    const char directive[] = {c, '%', 'n', '\0'};
    int matched = 0;
    std::scanf(directive, &matched);
    return matched == 1;
}

} // namespace

void read_into(const char *format, void *const *targets)
{
    for (const char *f = format; *f != '\0'; ++f) {
        bool matched;
        if (std::isspace(static_cast<unsigned char>(*f))) {
            matched = std::scanf(" ") != EOF;
        } else if (*f == '%' && f[1] == 'd') {
            matched = read_int(*static_cast<int *>(*targets++));
            ++f;
        } else if (*f == '%' && f[1] == 'f') {
            matched = read_float(*static_cast<float *>(*targets++));
            ++f;
        } else {
            matched = read_literal(*f);
        }
        if (!matched)
            return;
    }
}

} // namespace console
