#include "real_number.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "extended.h"

namespace console {

namespace {

float signed_zero(bool negative) { return negative ? -0.0f : 0.0f; }

float infinity(bool negative)
{
    const float inf = std::numeric_limits<float>::infinity();
    return negative ? -inf : inf;
}

// A whole number of up to 24 * 32 bits, the lowest limb first: enough for
// the kept digits of a decimal number, and for them and the powers of ten
// they are compared with, scaled by 2^28.
struct whole {
    static constexpr int limbs = 24;
    std::uint32_t limb[limbs] = {};
    int used = 0;

    void multiply_add(std::uint32_t factor, std::uint32_t addend)
    {
        std::uint64_t carry = addend;
        for (int i = 0; i < used; ++i) {
            carry += std::uint64_t(limb[i]) * factor;
            limb[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0)
            limb[used++] = static_cast<std::uint32_t>(carry);
    }

    int bits() const { return used == 0 ? 0 : 32 * used - std::countl_zero(limb[used - 1]); }

    void shift_left(int count)
    {
        int words = count / 32, rest = count % 32;
        for (int i = used - 1 + words + 1; i >= 0; --i) {
            std::uint64_t high = i - words >= 0 && i - words < used ? limb[i - words] : 0;
            std::uint64_t low = i - words - 1 >= 0 && i - words - 1 < used ? limb[i - words - 1] : 0;
            std::uint64_t both = high << 32 | low;
            if (i < limbs)
                limb[i] = static_cast<std::uint32_t>(both >> (32 - rest));
        }
        used += words + 1;
        while (used > 0 && limb[used - 1] == 0)
            --used;
    }

    // Shifts right by one bit (the lowest is known to be zero).
    void halve()
    {
        for (int i = 0; i < used; ++i)
            limb[i] = limb[i] >> 1 | (i + 1 < used ? limb[i + 1] << 31 : 0);
        if (used > 0 && limb[used - 1] == 0)
            --used;
    }

    // The top 62 bits as a number, the sticky flag in its lowest bit, and
    // the power of two of that lowest bit.
    std::uint64_t top_bits(std::int64_t &exp2) const
    {
        int drop = bits() > 62 ? bits() - 62 : 0;
        std::uint64_t sig = 0;
        bool sticky = false;
        for (int b = bits() - 1; b >= 0; --b) {
            bool bit = limb[b / 32] >> (b % 32) & 1;
            if (b >= drop)
                sig = sig << 1 | bit;
            else
                sticky = sticky || bit;
        }
        exp2 = drop - 1;
        return sig << 1 | sticky;
    }
};

bool at_least(const whole &a, const whole &b)
{
    if (a.used != b.used)
        return a.used > b.used;
    for (int i = a.used - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] > b.limb[i];
    return true;
}

void subtract(whole &a, const whole &b) // a >= b
{
    std::int64_t borrow = 0;
    for (int i = 0; i < a.used; ++i) {
        std::int64_t d = std::int64_t(a.limb[i]) - (i < b.used ? b.limb[i] : 0) - borrow;
        borrow = d < 0;
        a.limb[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    while (a.used > 0 && a.limb[a.used - 1] == 0)
        --a.used;
}

} // namespace

void real_number::significand_digit(int value, bool after_point)
{
    if (count_ == 0 && value == 0) {
        // A leading zero: it only moves the point.
        if (after_point && scale_ > -count_limit)
            --scale_;
        return;
    }
    int kept = kind_ == kind::hexadecimal ? kept_hexadecimal : kept_decimal;
    if (count_ < kept) {
        if (kind_ == kind::hexadecimal)
            bits_ = bits_ << 4 | static_cast<std::uint64_t>(value);
        else
            digits_[count_] = static_cast<std::uint8_t>(value);
        ++count_;
        if (after_point && scale_ > -count_limit)
            --scale_;
    } else {
        sticky_ = sticky_ || value != 0;
        if (!after_point && scale_ < count_limit)
            ++scale_;
    }
}

void real_number::exponent_digit(int value)
{
    exponent_ = exponent_ >= count_limit / 10 ? count_limit : exponent_ * 10 + value;
}

float real_number::value() const
{
    switch (kind_) {
    case kind::infinity:
        return infinity(negative_);
    case kind::nan:
        return std::bit_cast<float>((negative_ ? 0x80000000u : 0) | 0x7FC00000u);
    case kind::hexadecimal:
        return hexadecimal_value();
    case kind::decimal:
        break;
    }
    return decimal_value();
}

// The kept digits (a 1 after them for the sticky flag) make a whole number
// d, and the value is d * 10^e exactly. For e >= 0 that is a whole number
// whose top bits round; otherwise d / 10^-e is divided out to 28 bits, and
// the sticky flag says whether anything remained.
float real_number::decimal_value() const
{
    if (count_ == 0)
        return signed_zero(negative_);
    whole d;
    for (int i = 0; i < count_; ++i)
        d.multiply_add(10, static_cast<std::uint32_t>(digits_[i]));
    std::int64_t e = scale_ + (exponent_negative_ ? -exponent_ : exponent_);
    std::int64_t digits = count_;
    if (sticky_) {
        d.multiply_add(10, 1);
        --e;
        ++digits;
    }
    // The value lies in [10^(digits - 1 + e), 10^(digits + e)).
    if (digits - 1 + e > 39) // 10^40 and more: far beyond float's range
        return infinity(negative_);
    if (digits + e < -46) // below 10^-47: far below half the least subnormal
        return signed_zero(negative_);

    std::int64_t exp2;
    if (e >= 0) {
        for (; e > 0; --e)
            d.multiply_add(10, 0);
        std::uint64_t sig = d.top_bits(exp2);
        return soft::round_to_float(negative_, sig, exp2);
    }
    whole divisor;
    divisor.multiply_add(1, 1);
    for (; e < 0; ++e)
        divisor.multiply_add(10, 0);
    // Scaled so that the quotient has 27 or 28 bits: d * 2^scale / divisor.
    int scale = 27 - (d.bits() - divisor.bits());
    if (scale >= 0)
        d.shift_left(scale);
    else
        divisor.shift_left(-scale);
    divisor.shift_left(28);
    std::uint64_t quotient = 0;
    for (int bit = 28; bit >= 0; --bit) {
        if (at_least(d, divisor)) {
            subtract(d, divisor);
            quotient |= std::uint64_t(1) << bit;
        }
        if (bit > 0)
            divisor.halve();
    }
    bool sticky = d.used != 0;
    return soft::round_to_float(negative_, quotient << 1 | sticky, -scale - 1);
}

// The kept bits, with the sticky flag below them.
float real_number::hexadecimal_value() const
{
    if (count_ == 0)
        return signed_zero(negative_);
    std::int64_t exp2 = 4 * scale_ + (exponent_negative_ ? -exponent_ : exponent_);
    return soft::round_to_float(negative_, bits_ << 1 | sticky_, exp2 - 1);
}

} // namespace console
