// Extended-precision evaluation of the formulas on real quantities.
//
// Real quantities are stored as float. Each formula is evaluated in a
// number with a 64-bit significand (rounded to nearest, ties to even,
// after every operation) and rounded to float once, when its result is
// stored. `ext` is that number; `to_float` is that single store.
//
// A float enters a formula only through an explicit ext(...), and the
// only way out is to_float(...), so a formula written in plain float
// arithmetic does not compile:
//
//     imp = to_float(ext(sal) * 10 / 100);
//
// Whole-number constants (10, 100, an int quantity) convert implicitly
// and exactly. A float does not convert implicitly, not even by way of
// int, which is why the int constructor takes exactly an int.
#pragma once

#include <concepts>
#include <limits>

namespace console {

static_assert(std::numeric_limits<long double>::digits == 64,
              "this compiler's long double does not have a 64-bit "
              "significand; the formulas need one");

class ext {
public:
    explicit ext(float v) : v_(v) {}
    template <std::same_as<int> I>
    ext(I v) : v_(v) {}
    explicit ext(double) = delete;
    explicit ext(long double) = delete;

    friend ext operator+(ext a, ext b) { return raw(a.v_ + b.v_); }
    friend ext operator-(ext a, ext b) { return raw(a.v_ - b.v_); }
    friend ext operator*(ext a, ext b) { return raw(a.v_ * b.v_); }
    friend ext operator/(ext a, ext b) { return raw(a.v_ / b.v_); }

    // The store into a float variable: one rounding, to nearest even;
    // beyond float's range it gives an infinity of the value's sign.
    friend float to_float(ext a) { return static_cast<float>(a.v_); }

private:
    static ext raw(long double v)
    {
        ext e(0);
        e.v_ = v;
        return e;
    }

    long double v_;
};

} // namespace console
