#include "extended.h"

#include <bit>
#include <utility>

namespace console::soft {

namespace {

constexpr std::int32_t bias = 0x3FFF;
constexpr std::int32_t max_exp = 0x7FFF;                // infinity and NaN
constexpr std::uint64_t int_bit = std::uint64_t(1) << 63;
constexpr std::uint64_t quiet_bit = std::uint64_t(1) << 62;
constexpr std::uint64_t half = std::uint64_t(1) << 63;  // of the bits below the significand

// The NaN that an invalid operation gives (0/0, inf - inf, 0 * inf).
constexpr extended default_nan = {0xFFFF, int_bit | quiet_bit};

// ---- Classes of values ----------------------------------------------

bool sign_of(extended x) { return x.sign_exp >> 15; }
std::int32_t exp_of(extended x) { return x.sign_exp & max_exp; }
bool is_nan(extended x) { return exp_of(x) == max_exp && (x.sig << 1) != 0; }
bool is_inf(extended x) { return exp_of(x) == max_exp && (x.sig << 1) == 0; }
bool is_zero(extended x) { return exp_of(x) == 0 && x.sig == 0; }

extended pack(bool sign, std::int32_t exp, std::uint64_t sig)
{
    return {static_cast<std::uint16_t>((sign ? 0x8000 : 0) | exp), sig};
}
extended infinity(bool sign) { return pack(sign, max_exp, int_bit); }
extended zero(bool sign) { return pack(sign, 0, 0); }

// The result of an operation with a NaN operand: of two NaNs the one with
// the larger significand (the positive one when they are equal), made quiet.
extended propagate_nan(extended a, extended b)
{
    extended r;
    if (is_nan(a) && is_nan(b))
        r = a.sig > b.sig ? a : b.sig > a.sig ? b : sign_of(a) ? b : a;
    else
        r = is_nan(a) ? a : b;
    r.sig |= quiet_bit;
    return r;
}

// A finite nonzero value as exponent and significand with the integer bit
// set: value = sig * 2^(exp - bias - 63). A denormal gets an exponent below 1.
struct unpacked {
    bool sign;
    std::int32_t exp;
    std::uint64_t sig;
};

unpacked unpack(extended x)
{
    std::int32_t exp = exp_of(x) == 0 ? 1 : exp_of(x);
    int shift = std::countl_zero(x.sig);
    return {sign_of(x), exp - shift, x.sig << shift};
}

// ---- 128-bit helpers ------------------------------------------------

struct u128 {
    std::uint64_t hi, lo;
};

// Shifts right by dist, OR-ing every bit shifted out into the lowest bit
// (the sticky bit), so that rounding still sees that something was there.
u128 shift_right_jam(u128 x, std::uint32_t dist)
{
    if (dist == 0)
        return x;
    if (dist < 64)
        return {x.hi >> dist,
                (x.hi << (64 - dist)) | (x.lo >> dist) | ((x.lo << (64 - dist)) != 0)};
    if (dist == 64)
        return {0, x.hi | (x.lo != 0)};
    if (dist < 128)
        return {0, (x.hi >> (dist - 64)) | ((x.hi << (128 - dist)) != 0 || x.lo != 0)};
    return {0, (x.hi | x.lo) != 0};
}

std::uint64_t shift_right_jam(std::uint64_t x, std::uint32_t dist)
{
    if (dist == 0)
        return x;
    if (dist < 64)
        return (x >> dist) | ((x << (64 - dist)) != 0);
    return x != 0;
}

u128 shift_left(u128 x, int dist)
{
    if (dist == 0)
        return x;
    if (dist < 64)
        return {(x.hi << dist) | (x.lo >> (64 - dist)), x.lo << dist};
    return {x.lo << (dist - 64), 0};
}

u128 multiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t mask = 0xFFFFFFFF;
    std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask)};
}

// ---- The one rounding step ------------------------------------------

// Rounds sig, with the bits below it in extra (their top bit is the half),
// to nearest even and packs it. exp is biased; sig has its integer bit set
// unless exp is below 1, where the value becomes a denormal, rounded once
// at the denormal's own scale. A value beyond the range becomes infinity.
extended round_pack(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t extra)
{
    if (exp < 1) {
        std::int64_t dist = std::int64_t(1) - exp;
        u128 s = shift_right_jam({sig, extra}, dist > 128 ? 128u : static_cast<std::uint32_t>(dist));
        sig = s.hi;
        extra = s.lo;
        if (extra > half || (extra == half && (sig & 1)))
            ++sig;
        return pack(sign, (sig & int_bit) ? 1 : 0, sig);
    }
    if (extra > half || (extra == half && (sig & 1))) {
        if (++sig == 0) {
            sig = int_bit;
            ++exp;
        }
    }
    if (exp >= max_exp)
        return infinity(sign);
    return pack(sign, exp, sig);
}

// The one rounding to float: sig (its top bit set) times 2^(exp - 127 - 63),
// exp being float's biased exponent, rounded to nearest even at float's
// scale, or at the subnormals' scale below it; beyond float's range an
// infinity.
std::uint32_t round_pack_float(std::uint32_t sign, std::int64_t exp, std::uint64_t sig)
{
    if (exp < 1) {
        std::int64_t dist = std::int64_t(1) - exp;
        sig = shift_right_jam(sig, dist > 64 ? 64u : static_cast<std::uint32_t>(dist));
        exp = 0;
    }
    std::uint32_t kept = static_cast<std::uint32_t>(sig >> 40);
    std::uint64_t extra = sig << 24;
    if (extra > half || (extra == half && (kept & 1)))
        ++kept;
    if (exp == 0)
        return sign | kept; // a subnormal, or 2^-126 when rounded up to it
    if (kept == 0x1000000) {
        kept >>= 1;
        ++exp;
    }
    return exp >= 0xFF ? sign | 0x7F800000u
                       : sign | (static_cast<std::uint32_t>(exp) << 23) | (kept & 0x7FFFFF);
}

// ---- Magnitudes -----------------------------------------------------

extended add_magnitudes(unpacked a, unpacked b, bool sign)
{
    if (a.exp < b.exp)
        std::swap(a, b);
    u128 shifted = shift_right_jam({b.sig, 0}, static_cast<std::uint32_t>(a.exp - b.exp));
    u128 sum = {a.sig + shifted.hi, shifted.lo};
    std::int32_t exp = a.exp;
    if (sum.hi < a.sig) { // carried out of the top bit
        sum = shift_right_jam(sum, 1);
        sum.hi |= int_bit;
        ++exp;
    }
    return round_pack(sign, exp, sum.hi, sum.lo);
}

// |a| - |b|, with the sign of a, or the other sign when |b| is larger.
extended subtract_magnitudes(unpacked a, unpacked b, bool sign)
{
    if (a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig)) {
        std::swap(a, b);
        sign = !sign;
    }
    if (a.exp == b.exp && a.sig == b.sig)
        return zero(false); // x - x is +0 when rounding to nearest
    u128 shifted = shift_right_jam({b.sig, 0}, static_cast<std::uint32_t>(a.exp - b.exp));
    u128 diff = {a.sig - shifted.hi - (shifted.lo != 0), std::uint64_t(0) - shifted.lo};
    int lead = diff.hi ? std::countl_zero(diff.hi) : 64 + std::countl_zero(diff.lo);
    diff = shift_left(diff, lead);
    return round_pack(sign, a.exp - lead, diff.hi, diff.lo);
}

// One step of long division: doubles the remainder and takes the divisor
// out of it where it fits. The remainder stays below the divisor; when it
// doubles past 64 bits, the wrapped difference is still the right one.
std::uint64_t next_quotient_bit(std::uint64_t &rem, std::uint64_t divisor)
{
    bool carry = rem >> 63;
    rem <<= 1;
    if (carry || rem >= divisor) {
        rem -= divisor;
        return 1;
    }
    return 0;
}

} // namespace

// ---- Conversions ----------------------------------------------------

extended from_float(float v)
{
    std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    bool sign = bits >> 31;
    std::int32_t exp = (bits >> 23) & 0xFF;
    std::uint64_t frac = bits & 0x7FFFFF;
    if (exp == 0xFF)
        return frac ? pack(sign, max_exp, int_bit | quiet_bit | (frac << 40)) : infinity(sign);
    if (exp == 0) {
        if (frac == 0)
            return zero(sign);
        int shift = std::countl_zero(frac);
        return pack(sign, bias - 86 - shift, frac << shift); // frac * 2^-149
    }
    return pack(sign, exp - 127 + bias, int_bit | (frac << 40));
}

extended from_int(std::int32_t v)
{
    if (v == 0)
        return zero(false);
    std::uint64_t magnitude = v < 0 ? std::uint64_t(0) - std::uint64_t(std::int64_t(v)) : std::uint64_t(v);
    int shift = std::countl_zero(magnitude);
    return pack(v < 0, bias + 63 - shift, magnitude << shift);
}

float to_float(extended a)
{
    std::uint32_t sign = sign_of(a) ? 0x80000000u : 0;
    std::uint32_t bits;
    if (is_nan(a)) {
        bits = sign | 0x7FC00000u | static_cast<std::uint32_t>((a.sig >> 40) & 0x7FFFFF);
    } else if (is_inf(a)) {
        bits = sign | 0x7F800000u;
    } else if (is_zero(a)) {
        bits = sign;
    } else {
        unpacked u = unpack(a);
        bits = round_pack_float(sign, u.exp - bias + 127, u.sig);
    }
    return std::bit_cast<float>(bits);
}

float round_to_float(bool negative, std::uint64_t sig, std::int64_t exp2)
{
    std::uint32_t sign = negative ? 0x80000000u : 0;
    int shift = std::countl_zero(sig);
    std::int64_t top = exp2 + 63 - shift; // the power of two of the top bit
    // Far beyond float's range either way: the rounding could give nothing
    // else, and the exponent stays small for it.
    if (top > 200)
        return std::bit_cast<float>(sign | 0x7F800000u);
    if (top < -200)
        return std::bit_cast<float>(sign);
    return std::bit_cast<float>(round_pack_float(sign, top + 127, sig << shift));
}

// ---- Operations -----------------------------------------------------

extended add(extended a, extended b)
{
    if (is_nan(a) || is_nan(b))
        return propagate_nan(a, b);
    if (is_inf(a))
        return is_inf(b) && sign_of(a) != sign_of(b) ? default_nan : a;
    if (is_inf(b))
        return b;
    if (is_zero(a))
        return is_zero(b) ? zero(sign_of(a) && sign_of(b)) : b;
    if (is_zero(b))
        return a;
    if (sign_of(a) == sign_of(b))
        return add_magnitudes(unpack(a), unpack(b), sign_of(a));
    return subtract_magnitudes(unpack(a), unpack(b), sign_of(a));
}

extended sub(extended a, extended b)
{
    if (is_nan(a) || is_nan(b))
        return propagate_nan(a, b);
    b.sign_exp ^= 0x8000;
    return add(a, b);
}

extended mul(extended a, extended b)
{
    if (is_nan(a) || is_nan(b))
        return propagate_nan(a, b);
    bool sign = sign_of(a) != sign_of(b);
    if (is_inf(a) || is_inf(b))
        return is_zero(a) || is_zero(b) ? default_nan : infinity(sign);
    if (is_zero(a) || is_zero(b))
        return zero(sign);
    unpacked ua = unpack(a), ub = unpack(b);
    u128 product = multiply(ua.sig, ub.sig);
    std::int32_t exp = ua.exp + ub.exp - bias;
    if (product.hi & int_bit)
        ++exp;
    else
        product = shift_left(product, 1);
    return round_pack(sign, exp, product.hi, product.lo);
}

extended div(extended a, extended b)
{
    if (is_nan(a) || is_nan(b))
        return propagate_nan(a, b);
    bool sign = sign_of(a) != sign_of(b);
    if (is_inf(a))
        return is_inf(b) ? default_nan : infinity(sign);
    if (is_inf(b))
        return zero(sign);
    if (is_zero(b))
        return is_zero(a) ? default_nan : infinity(sign);
    if (is_zero(a))
        return zero(sign);
    unpacked ua = unpack(a), ub = unpack(b);
    std::int32_t exp = ua.exp - ub.exp + bias;
    std::uint64_t rem = ua.sig, quotient = 0;
    int steps = 64;
    if (ua.sig >= ub.sig) { // the quotient's integer bit is 1 at once
        rem -= ub.sig;
        quotient = 1;
        steps = 63;
    } else {
        --exp;
    }
    for (int i = 0; i < steps; ++i)
        quotient = (quotient << 1) | next_quotient_bit(rem, ub.sig);
    std::uint64_t half_bit = next_quotient_bit(rem, ub.sig);
    return round_pack(sign, exp, quotient, (half_bit << 63) | (rem != 0));
}

} // namespace console::soft
