// The value of a real number typed in a read, found by the frame itself so
// that it is the same on every C library: scanf's own conversions differ
// between libraries in what they take, and some misround hexadecimal text.
//
// A read hands its characters over one at a time (reading.cpp decides
// which characters belong to the number); this keeps only what decides
// the value, however many digits are typed, and gives the float nearest
// to the exact value of the text, ties to even:
//   - decimal and hexadecimal text alike are converted here, exactly, and
//     rounded once by the rounding step of the software extended
//     arithmetic (extended.h). The C libraries' own strtof cannot be relied
//     on for this: mingw-w64's rounds some subnormals to 2^-126, and musl's
//     loses the sign of some negative ones;
//   - beyond float's range the value is an infinity of its sign, below it
//     a subnormal or a zero of its sign.
#pragma once

#include <cstdint>

namespace console {

class real_number {
public:
    enum class kind { decimal, hexadecimal, infinity, nan };

    void set_negative() { negative_ = true; }
    void set_kind(kind k) { kind_ = k; }

    // A digit of the significand (0 to 9, or 0 to 15 in hexadecimal),
    // before or after the point.
    void significand_digit(int value, bool after_point);
    // The exponent's sign and digits (decimal in both bases).
    void exponent_negative() { exponent_negative_ = true; }
    void exponent_digit(int value);

    // The float nearest to the number's exact value.
    float value() const;

private:
    float decimal_value() const;
    float hexadecimal_value() const;

    // Every float and every point halfway between two floats has at most
    // 113 significant decimal digits. Digits after the first `kept` can
    // therefore move the value only by being nonzero, which the `sticky`
    // flag remembers; they decide no rounding otherwise.
    static constexpr int kept_decimal = 120;
    // In hexadecimal, 60 bits of significand and the sticky flag hold
    // everything the rounding to float's 24 bits can look at.
    static constexpr int kept_hexadecimal = 15;
    // The counts that a typed number makes grow (the exponent, and the
    // place of the point that zeros and digits beyond those kept move) are
    // held in 64 bits on every build and stop at this limit. Below it they
    // are exact. The point moves by one place per character, so it reaches
    // the limit only after 10^18 characters (thirty years of typing at a
    // gigabyte a second); an exponent held at the limit is therefore still
    // beyond anything the point can take back: its number is an infinity
    // or a zero, as the exact exponent makes it. Twice the limit, and five
    // times it for the bits of hexadecimal, fit in 64 bits with room.
    static constexpr std::int64_t count_limit = 1000000000000000000;

    kind kind_ = kind::decimal;
    bool negative_ = false;
    bool exponent_negative_ = false;
    bool sticky_ = false;
    int count_ = 0;             // significant digits kept
    std::uint8_t digits_[kept_decimal]; // decimal: the kept digits
    std::uint64_t bits_ = 0;    // hexadecimal: the kept digits as a number
    std::int64_t scale_ = 0;    // the power of the base that the kept digits stand at
    std::int64_t exponent_ = 0; // the typed exponent's magnitude
};

} // namespace console
