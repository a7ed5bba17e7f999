// The facade an exercise's own source is built on again inside conferir,
// as a student would compute it: the same main, the same formulas written
// with ext(...) and to_float(...), but each formula in the arithmetic that
// CONFERIR_ARITHMETIC names, and the dialogue taken from and written to
// conferir's memory (model.h) instead of the console:
//
//   0  the exercise's own: the frame's ext (ext.h), each formula in
//      extended precision, rounded to float once when stored;
//   1  float variables, every operation rounded to float
//      (C's `sal * 5 / 100` on float variables);
//   2  float variables, each formula in double, rounded to float when
//      stored (C's `sal * 5.0 / 100`, or any double constant);
//   3  double variables and double arithmetic (C's double, Python,
//      JavaScript): the source is built with its float variables
//      declared double (models.cmake);
//   4  long double variables and arithmetic, the system's own long
//      double (x87's on x86, a quadruple on 64-bit ARM, a double where
//      that is all): the source built with them declared long double.
//
// The reads follow the frame's own reading rules (reading.h): the same
// characters make each number. Found first on the include path of these
// builds, in place of the frame's console.h.
#pragma once

#include <cfloat>
#include <concepts>

#include "dialogue.h"

#ifndef CONFERIR_ARITHMETIC
#error "CONFERIR_ARITHMETIC names the arithmetic of this build (0 to 4)"
#endif

#if CONFERIR_ARITHMETIC == 0
#include "ext.h"
#endif

// Each arithmetic's build names its own ext, inline functions and
// templates apart (arithmetic_0 to arithmetic_3), since conferir links
// them all: one name for several would be one of them for all.
#define CONFERIR_JOINED(a, b) a##b
#define CONFERIR_NAMED(a, b) CONFERIR_JOINED(a, b)

namespace console {
inline namespace model {
inline namespace CONFERIR_NAMED(arithmetic_, CONFERIR_ARITHMETIC) {

#if CONFERIR_ARITHMETIC == 0
// The frame's own ext, found as console::ext.
#elif CONFERIR_ARITHMETIC == 1
using number = float; // what a formula is evaluated in
using stored = float; // what its result is stored in
#elif CONFERIR_ARITHMETIC == 2
using number = double;
using stored = float;
#elif CONFERIR_ARITHMETIC == 3
using number = double;
using stored = double;
#else
using number = long double;
using stored = long double;
#endif

#if CONFERIR_ARITHMETIC != 0
// Where the compiler keeps excess precision (32-bit x86's x87 unit), a
// store to memory is what rounds a result to its type. (There a double
// operation is rounded twice, to 64 bits and then to 53, as a student's
// own double program on that processor is: now and then its last bit is
// not SSE's.)
inline number settled(number v)
{
#if FLT_EVAL_METHOD != 0
    volatile number kept = v;
    return kept;
#else
    return v;
#endif
}

class ext {
public:
    explicit ext(float v) : v_(v) {}
    explicit ext(double v) : v_(static_cast<number>(v)) {}
    explicit ext(long double v) : v_(static_cast<number>(v)) {}
    template <std::same_as<int> I>
    ext(I v) : v_(static_cast<number>(v))
    {
    }

    friend ext operator+(ext a, ext b) { return ext(settled(a.v_ + b.v_), raw); }
    friend ext operator-(ext a, ext b) { return ext(settled(a.v_ - b.v_), raw); }
    friend ext operator*(ext a, ext b) { return ext(settled(a.v_ * b.v_), raw); }
    friend ext operator/(ext a, ext b) { return ext(settled(a.v_ / b.v_), raw); }

    // The store into the formula's variable.
    friend stored to_float(ext a)
    {
        volatile stored kept = static_cast<stored>(a.v_);
        return kept;
    }

private:
    struct raw_tag {};
    static constexpr raw_tag raw{};
    ext(number v, raw_tag) : v_(v) {}

    number v_;
};
#endif

template <class V>
constexpr char kind_of()
{
    static_assert(std::same_as<V, float> || std::same_as<V, double> || std::same_as<V, long double>,
                  "the exercises of real numbers read real numbers alone");
    return std::same_as<V, float> ? 'f' : std::same_as<V, double> ? 'l' : 'L';
}

template <class... V>
void read(const char *format, V &...vars)
{
    ((vars = V{}), ...);
    void *const targets[] = {&vars...};
    const char kinds[] = {kind_of<V>()..., '\0'};
    read_into_model(format, targets, kinds);
}

template <class... A>
void print(const char *format, A... args)
{
    const long double values[] = {static_cast<long double>(args)...};
    print_line(format, values, static_cast<int>(sizeof...(A)));
}

} // namespace arithmetic_N
} // namespace model
} // namespace console
