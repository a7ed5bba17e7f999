// The console frame that every program shares. A program is one main that
// prompts, reads, computes, prints its result lines and pauses:
//
//     console::say("Informe o salario base \n");
//     console::read("%f", sal);
//     imp = to_float(ext(sal) * 10 / 100);
//     console::print("Valor do imposto => %7.2f\n", imp);
//     console::pause();
//     return 0;
//
// `ext` (ext.h) is the number a formula on real quantities is evaluated
// in, and `to_float`, found by the type of its argument, the one rounding
// of its result when it is stored in a float variable.
//
// Nothing here reports a failure: an unreadable input leaves zeros, an
// unwritable output is ignored, and every run ends with the pause.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdio>
#include <type_traits>

#include "ext.h"
#include "output.h"
#include "pause.h"
#include "reading.h"
#include "steps.h"

namespace console {

// Named in a format check that fails: none is constexpr (nor defined), so
// the compiler stops where one is reached and names it in its message.
void format_conversion_does_not_match_its_variable();
void format_has_fewer_conversions_than_variables();
void read_format_takes_plain_d_and_f_only();

// What a format is for: a read (scanf's formats, as the frame reads them)
// or a print (printf's).
enum class format_use { read, print };

// A scanf or printf format whose conversions are checked at compile time
// against the variables given with it: %d takes an int, %f a float. A
// print's conversion may carry a width and a precision (%7.2f); a read's
// is %d or %f alone, since the reader knows no width, no flag and no other
// conversion (reading.cpp), and reading one would take what it was not
// meant to.
template <format_use use, class... V>
struct checked_format {
    const char *text;

    template <std::size_t N>
    consteval checked_format(const char (&f)[N]) : text(f)
    {
        const char wanted[] = {conversion<V>()..., '\0'};
        std::size_t n = 0;
        for (const char *p = f; *p != '\0'; ++p) {
            if (*p != '%')
                continue;
            ++p;
            if (use == format_use::read && *p != 'd' && *p != 'f')
                read_format_takes_plain_d_and_f_only();
            while ((*p >= '0' && *p <= '9') || *p == '.')
                ++p;
            if (wanted[n] == '\0' || *p != wanted[n])
                format_conversion_does_not_match_its_variable();
            ++n;
        }
        if (wanted[n] != '\0')
            format_has_fewer_conversions_than_variables();
    }

private:
    template <class T>
    static consteval char conversion()
    {
        static_assert(std::same_as<T, int> || std::same_as<T, float>,
                      "quantities are int or float");
        return std::same_as<T, int> ? 'd' : 'f';
    }
};

template <class... V>
using read_format = checked_format<format_use::read, std::type_identity_t<V>...>;
template <class... A>
using print_format = checked_format<format_use::print, std::type_identity_t<A>...>;

// console::say(text) writes a constant text (a prompt or a message) and
// puts it on the console at once (output.h).

// One read with one scanf format, filling the variables from left to
// right. Every variable the read does not fill (a mismatch, the end of the
// input) is zero. Whatever the read stopped at stays in the input for the
// next read. A whole number beyond 32 bits reads as the nearest end of the
// range, on every C library.
template <class... V>
void read(read_format<V...> format, V &...vars)
{
    ((vars = V{}), ...);
    void *const targets[] = {&vars...};
    step_read(targets, sizeof...(V));
    read_into(format.text, targets);
}

// How a quantity is handed to printf: an int as it is, a float widened
// (exactly) to double. A NaN loses its sign, so that every C library
// writes it as "nan" and never as "-nan".
inline int printf_arg(int v) { return v; }
double printf_arg(float v);

// Writes one result line with its conversions.
template <class... A>
void print(print_format<A...> format, A... args)
{
    std::printf(format.text, printf_arg(args)...);
}

// console::pause() is the closing pause: it puts everything printed on the
// console and waits for one key press. On Windows this is the command
// processor's own "pause"; elsewhere the program prints a prompt and, at
// its own terminal, waits for one key itself, then ends the line (pause.h
// has the rules).

} // namespace console
