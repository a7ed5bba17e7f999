// Extended-precision evaluation of the formulas on real quantities.
//
// Real quantities are stored as float. Each formula is evaluated in a
// number with a 64-bit significand (rounded to nearest, ties to even,
// after every operation) and rounded to float once, when its result is
// stored. `ext` is that number; `to_float` is that single store.
//
// A float enters ext arithmetic only through an explicit ext(...), and
// the only way out is to_float(...), so the compiler refuses a formula
// that mixes the two without them, and one that stores an ext in a float
// directly:
//
//     imp = to_float(ext(sal) * 10 / 100);
//
// Whole-number constants (10, 100, an int quantity) convert implicitly
// and exactly. A float does not convert implicitly, not even by way of
// int, which is why the int constructor takes exactly an int.
//
// What the compiler cannot refuse is a formula that never names ext:
// `imp = sal * 10 / 100;` on float variables is plain C++, evaluated in
// float (or, on 32-bit x86, in the x87 unit's registers) and rounded
// after each operation, which prints other cents for some salaries. The
// tests catch it: every real-valued program is checked against an exact
// model of its formulas on thousands of inputs (tests/real_model.py), and
// its dialogue table holds the amounts where one rounding too many shows.
//
// Where long double is the x87 unit's 80-bit format (x86 and x86-64 with
// GCC or Clang) the hardware does the arithmetic. Everywhere else (ARM,
// Microsoft's compiler) the software of extended.h does it, with the same
// results bit for bit; CONSOLE_SOFT_EXTENDED chooses the software anywhere.
#pragma once

#include <cfloat>
#include <concepts>

#include "extended.h"

#if !defined(CONSOLE_SOFT_EXTENDED) && LDBL_MANT_DIG == 64
#define CONSOLE_HARDWARE_EXTENDED 1
#endif

namespace console {

#ifdef CONSOLE_HARDWARE_EXTENDED
// The same operations as console::soft, done by the x87 unit.
namespace x87 {
using extended = long double;
inline extended from_float(float v) { return v; }
inline extended from_int(int v) { return v; }
inline extended add(extended a, extended b) { return a + b; }
inline extended sub(extended a, extended b) { return a - b; }
inline extended mul(extended a, extended b) { return a * b; }
inline extended div(extended a, extended b) { return a / b; }
// On 32-bit x86 the compiler may keep a float in an x87 register with
// excess precision; a store to memory is what rounds it to float there.
inline float to_float(extended a)
{
#if FLT_EVAL_METHOD != 0
    volatile float stored = static_cast<float>(a);
    return stored;
#else
    return static_cast<float>(a);
#endif
}
} // namespace x87
namespace arithmetic = x87;
// Which arithmetic evaluates the formulas in this build, as tests name it.
inline constexpr char arithmetic_name[] = "x87";
#else
namespace arithmetic = soft;
inline constexpr char arithmetic_name[] = "software";
#endif

class ext {
public:
    explicit ext(float v) : v_(arithmetic::from_float(v)) {}
    template <std::same_as<int> I>
    ext(I v) : v_(arithmetic::from_int(v)) {}
    explicit ext(double) = delete;
    explicit ext(long double) = delete;

    friend ext operator+(ext a, ext b) { return {raw, arithmetic::add(a.v_, b.v_)}; }
    friend ext operator-(ext a, ext b) { return {raw, arithmetic::sub(a.v_, b.v_)}; }
    friend ext operator*(ext a, ext b) { return {raw, arithmetic::mul(a.v_, b.v_)}; }
    friend ext operator/(ext a, ext b) { return {raw, arithmetic::div(a.v_, b.v_)}; }

    // The store into a float variable: one rounding, to nearest even;
    // beyond float's range it gives an infinity of the value's sign.
    friend float to_float(ext a) { return arithmetic::to_float(a.v_); }

private:
    // A result of an operation, already in the arithmetic's own form.
    struct raw_tag {};
    static constexpr raw_tag raw{};
    ext(raw_tag, arithmetic::extended v) : v_(v) {}

    arithmetic::extended v_;
};

} // namespace console
