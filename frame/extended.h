// Extended precision in software: the x87 unit's 80-bit format and its
// arithmetic, for processors and compilers whose long double is not that
// format (ARM, Microsoft's compiler). Standard C++ only.
//
// Every operation rounds its exact result once to a 64-bit significand,
// to nearest with ties to even, through one shared round-and-pack step.
// Results agree bit for bit with the x87 unit's, NaN payloads included.
#pragma once

// Standard C++ only, on every compiler: GCC and Clang say __STRICT_ANSI__
// when no GNU extensions are on.
#if defined(__GNUC__) && !defined(__STRICT_ANSI__)
#error "compile as standard C++20 (-std=c++20), without GNU extensions"
#endif

#include <cstdint>

namespace console::soft {

// A number laid out as the x87 unit holds it: the sign in bit 15 of
// sign_exp, a 15-bit exponent biased by 16383 below it, and a significand
// whose top bit is the integer bit (clear only for zero and denormals).
// The exponent 32767 holds infinity (significand 2^63) and the NaNs.
struct extended {
    std::uint16_t sign_exp;
    std::uint64_t sig;
};

// Exact conversions in.
extended from_float(float v);
extended from_int(std::int32_t v);

// The four operations, each rounded once.
extended add(extended a, extended b);
extended sub(extended a, extended b);
extended mul(extended a, extended b);
extended div(extended a, extended b);

// The store into a float: one rounding to nearest even, to a subnormal
// or zero below float's range and to an infinity above it.
float to_float(extended a);

// The float nearest to sig * 2^exp2 (sig not zero, exp2 of any size),
// with the sign negative gives: the same one rounding as to_float, for a
// value made elsewhere (the conversion of a number's text, whose sticky
// bit is the lowest of sig).
float round_to_float(bool negative, std::uint64_t sig, std::int64_t exp2);

} // namespace console::soft
