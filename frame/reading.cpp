// How a read works through its scanf format, character by character. The
// frame reads the characters itself (scanf's conversions differ between C
// libraries in which characters they take and in the values they give),
// by one rule for every conversion:
//
//   A conversion skips white space, then takes characters one at a time
//   for as long as what it has taken is the beginning of a number it
//   reads. The first character that cannot continue one stays in the input.
//   Its value is that of the longest number among what it took; if it took
//   none (a sign or a point alone, "in" of "inf"), it fails.
//
// So "1e 5" reads 1 and leaves " 5" (the "e" is taken: it could have begun
// an exponent), "1.5.5" reads 1.5 and leaves ".5", "0x" reads 0, and "-."
// reads nothing. A whole number beyond 32 bits is the nearest end of the
// range, however many digits it has.
#include "reading.h"

#include <climits>
#include <cstdio>

#include "real_number.h"
#include "steps.h"

namespace console {

namespace {

// The characters as the C locale, in which the programs always run, has
// them; tested here rather than by <cctype>, at no call per character.
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
int hex_digit_value(int c)
{
    if (is_digit(c))
        return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The first character after white space.
int skip_space(input &in)
{
    int c = in.get();
    while (is_space(c))
        c = in.get();
    return c;
}

// %d: an optional sign and decimal digits, at least one.
bool read_int(input &in, int &value)
{
    int c = skip_space(in);
    bool negative = c == '-';
    if (c == '+' || c == '-')
        c = in.get();
    if (!is_digit(c)) {
        in.give_back(c);
        return false;
    }
    const long long beyond = -static_cast<long long>(INT_MIN); // 2^31
    long long magnitude = 0;
    for (; is_digit(c); c = in.get())
        magnitude = magnitude >= beyond ? beyond : magnitude * 10 + (c - '0');
    in.give_back(c);
    if (magnitude > beyond)
        magnitude = beyond;
    if (negative)
        value = static_cast<int>(-magnitude);
    else
        value = static_cast<int>(magnitude >= beyond ? INT_MAX : magnitude);
    return true;
}

// Takes the letters of word (lower case) that follow c, in either case;
// returns how many matched and leaves in c the first character after them.
int take_word(input &in, int &c, const char *word)
{
    int matched = 0;
    while (word[matched] != '\0' && lower(c) == word[matched]) {
        ++matched;
        c = in.get();
    }
    return matched;
}

// A decimal or hexadecimal numeral, from its first character c (a digit or
// a point): digits with at most one point, then an exponent (e or p, an
// optional sign and decimal digits). Returns whether it holds a number.
bool take_numeral(input &in, int &c, real_number &number)
{
    bool digits = false; // a digit of the significand has been taken
    int base = 10;
    if (c == '0') {
        digits = true;
        c = in.get();
        if (c == 'x' || c == 'X') {
            // "0x" is a number already: the 0, should no hex digit follow.
            number.set_kind(real_number::kind::hexadecimal);
            base = 16;
            digits = false;
            c = in.get();
        }
    }
    auto digit = [&] { return base == 16 ? hex_digit_value(c) : is_digit(c) ? c - '0' : -1; };
    bool after_point = false;
    for (;; c = in.get()) {
        if (int d = digit(); d >= 0) {
            number.significand_digit(d, after_point);
            digits = true;
        } else if (c == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
    }
    if (digits && lower(c) == (base == 16 ? 'p' : 'e')) {
        c = in.get();
        if (c == '+' || c == '-') {
            if (c == '-')
                number.exponent_negative();
            c = in.get();
        }
        for (; is_digit(c); c = in.get())
            number.exponent_digit(c - '0');
    }
    return digits || base == 16;
}

// %f: an optional sign, then a decimal or hexadecimal numeral, "inf" or
// "infinity", or "nan" with an optional "(...)" of letters, digits and
// underscores; letters in either case.
bool read_real(input &in, float &value)
{
    real_number number;
    int c = skip_space(in);
    if (c == '+' || c == '-') {
        if (c == '-')
            number.set_negative();
        c = in.get();
    }
    bool complete = false;
    if (is_digit(c) || c == '.') {
        complete = take_numeral(in, c, number);
    } else if (lower(c) == 'i') {
        number.set_kind(real_number::kind::infinity);
        complete = take_word(in, c, "infinity") >= 3; // "inf" is enough
    } else if (lower(c) == 'n') {
        number.set_kind(real_number::kind::nan);
        complete = take_word(in, c, "nan") == 3;
        if (complete && c == '(') {
            do
                c = in.get();
            while (is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_');
            if (c == ')')
                c = in.get();
        }
    }
    in.give_back(c);
    if (complete)
        value = number.value();
    return complete;
}

// A literal character of the format, which must be the very next one.
bool read_literal(input &in, char literal)
{
    int c = in.get();
    if (c == static_cast<unsigned char>(literal))
        return true;
    in.give_back(c);
    return false;
}

} // namespace

void read_from(input &in, const char *format, void *const *targets)
{
    for (const char *f = format; *f != '\0'; ++f) {
        bool matched = true;
        if (is_space(static_cast<unsigned char>(*f))) {
            in.give_back(skip_space(in));
        } else if (f[0] == '%' && f[1] == 'd') {
            void *target = *targets++;
            matched = read_int(in, *static_cast<int *>(target));
            if (matched)
                step_filled(target);
            ++f;
        } else if (f[0] == '%' && f[1] == 'f') {
            void *target = *targets++;
            matched = read_real(in, *static_cast<float *>(target));
            if (matched)
                step_filled(target);
            ++f;
        } else {
            matched = read_literal(in, *f);
        }
        if (!matched)
            return;
    }
}

void read_into(const char *format, void *const *targets)
{
    read_from(standard_input(), format, targets);
}

} // namespace console
