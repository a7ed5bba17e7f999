// Checks how a read converts the text of a real number to float, against an
// exact model, on many operands: for each float chosen (random bit patterns,
// the edges of every binade of subnormals, zero, the largest float), the
// exact text of the float itself, of the point halfway to the next float
// up, and of numbers just below and just above that point, written with
// digits far beyond the last one that matters; in hexadecimal and decimal,
// in several spellings. The model is the construction: the float itself,
// the even one of the two at the halfway point, the lower one just below
// it and the upper one just above it.
//
//     real_check [floats [seed]]
//
// Exits 0 when every conversion gives the float the model gives, 1 when one
// does not (the first are printed with their text).
#include "reading.h"
#include "check_program.h"

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// ---- A little arithmetic on big whole numbers ---------------------------

// A whole number of up to 32 * 32 bits, the lowest limb first.
struct big {
    std::uint32_t limb[32] = {};
    int used = 0;
};

big from(std::uint64_t v)
{
    big n;
    while (v != 0) {
        n.limb[n.used++] = static_cast<std::uint32_t>(v);
        v >>= 32;
    }
    return n;
}

void multiply(big &n, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (int i = 0; i < n.used; ++i) {
        std::uint64_t p = std::uint64_t(n.limb[i]) * factor + carry;
        n.limb[i] = static_cast<std::uint32_t>(p);
        carry = p >> 32;
    }
    if (carry != 0)
        n.limb[n.used++] = static_cast<std::uint32_t>(carry);
}

// The decimal digits of n, most significant first, at text; returns their count.
int decimal_digits(big n, char *text)
{
    char reversed[400];
    int count = 0;
    while (n.used > 0) {
        std::uint64_t rest = 0;
        for (int i = n.used - 1; i >= 0; --i) {
            std::uint64_t part = rest << 32 | n.limb[i];
            n.limb[i] = static_cast<std::uint32_t>(part / 1000000000);
            rest = part % 1000000000;
        }
        while (n.used > 0 && n.limb[n.used - 1] == 0)
            --n.used;
        for (int d = 0; d < 9; ++d, rest /= 10)
            reversed[count++] = static_cast<char>('0' + rest % 10);
    }
    while (count > 1 && reversed[count - 1] == '0')
        --count;
    if (count == 0)
        reversed[count++] = '0';
    for (int i = 0; i < count; ++i)
        text[i] = reversed[count - 1 - i];
    text[count] = '\0';
    return count;
}

// Subtracts one from the decimal digits at text (which are not all zeros).
void decrement(char *text, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (text[i] != '0') {
            --text[i];
            return;
        }
        text[i] = '9';
    }
}

// ---- The numbers checked -----------------------------------------------

// The exact value x * 2^e of a float or a halfway point, x a whole number
// below 2^26.
struct dyadic {
    std::uint64_t x;
    int e;
};

// The float with these bits (finite, positive) as x * 2^e.
dyadic value_of(std::uint32_t b)
{
    std::uint32_t exp = b >> 23, mantissa = b & 0x7FFFFF;
    if (exp == 0)
        return {mantissa, -149};
    return {mantissa | 0x800000u, static_cast<int>(exp) - 150};
}

// Where a text lies against the halfway point it was made from.
enum class where { at_float, at_half, below_half, above_half };

struct checker {
    int failures = 0;
    std::uint64_t checked = 0;

    void expect(const char *text, std::uint32_t wanted)
    {
        console::input in(text);
        float got = 0;
        void *const targets[] = {&got};
        console::read_from(in, "%f", targets);
        ++checked;
        if (std::bit_cast<std::uint32_t>(got) == wanted && in.get() == EOF)
            return;
        if (++failures <= 20) {
            int shown = static_cast<int>(std::strlen(text) > 160 ? 160 : std::strlen(text));
            std::printf("%.*s%s\n    gives 0x%08" PRIx32 ", wanted 0x%08" PRIx32 "\n", shown,
                        text, shown < static_cast<int>(std::strlen(text)) ? "..." : "",
                        std::bit_cast<std::uint32_t>(got), wanted);
        }
    }
};

char text[1200];

// Hexadecimal spellings of v (x a whole number) plus, for the texts off the
// halfway point, a digit far beyond the last one that matters.
void check_hexadecimal(checker &c, bool negative, dyadic v, where w, std::uint32_t wanted,
                       unsigned spelling)
{
    const char *sign = negative ? "-" : (spelling & 1) ? "+" : "";
    const char *x = (spelling & 2) ? "X" : "x";
    const char *format = (spelling & 2) ? "%" PRIX64 : "%" PRIx64;
    std::uint64_t digits = w == where::below_half ? v.x - 1 : v.x;
    char hex[32];
    std::snprintf(hex, sizeof hex, format, digits);
    const char *zeros = (spelling & 4) ? "000" : "";
    const char *tail = w == where::below_half ? "ffffffffffffffffffffffffffffffffffffffff"
                       : w == where::above_half ? "0000000000000000000000000000000000000001"
                                                : "";
    if (spelling & 8) {
        // The point after the first digit, the exponent moved to match.
        int moved = 4 * static_cast<int>(std::strlen(hex) - 1);
        std::snprintf(text, sizeof text, "%s0%s%s%c.%s%s%c%d", sign, x, zeros, hex[0], hex + 1,
                      tail, (spelling & 2) ? 'P' : 'p', v.e + moved);
    } else {
        std::snprintf(text, sizeof text, "%s0%s%s%s%s%s%c%d", sign, x, zeros, hex,
                      *tail ? "." : "", tail, (spelling & 2) ? 'P' : 'p', v.e);
    }
    c.expect(text, wanted | (negative ? 0x80000000u : 0));
}

// Decimal spellings of the exact value of v, plus, for the texts off the
// halfway point, 150 more digits (nines below it, zeros and a one above).
void check_decimal(checker &c, bool negative, dyadic v, where w, std::uint32_t wanted,
                   unsigned spelling)
{
    // v = x * 2^e = n * 10^scale, n a whole number.
    big n = from(v.x);
    int scale = 0;
    for (int e = v.e; e > 0; --e)
        multiply(n, 2);
    for (int e = v.e; e < 0; ++e, --scale)
        multiply(n, 5);
    char digits[420];
    int count = decimal_digits(n, digits);
    if (w == where::below_half)
        decrement(digits, count);
    char tail[160] = "";
    if (w != where::at_float && w != where::at_half) {
        std::memset(tail, w == where::below_half ? '9' : '0', 150);
        tail[149] = w == where::below_half ? '9' : '1';
        tail[150] = '\0';
        scale -= 150;
    }
    const char *sign = negative ? "-" : (spelling & 1) ? "+" : "";
    if (spelling & 8) {
        // Scientific: the point after the first digit.
        std::snprintf(text, sizeof text, "%s%c.%s%s%c%d", sign, digits[0], digits + 1, tail,
                      (spelling & 2) ? 'E' : 'e', scale + count - 1 + static_cast<int>(std::strlen(tail)));
    } else if (scale < 0 && -scale <= count + static_cast<int>(std::strlen(tail)) && (spelling & 4)) {
        // Plain, with the point where it falls, and a zero before it.
        char all[600];
        std::snprintf(all, sizeof all, "%s%s", digits, tail);
        int length = static_cast<int>(std::strlen(all)), point = length + scale;
        std::snprintf(text, sizeof text, "%s0%.*s.%s", sign, point, all, all + point);
    } else {
        std::snprintf(text, sizeof text, "%s%s%s%c%d", sign, digits, tail,
                      (spelling & 2) ? 'E' : 'e', scale);
    }
    c.expect(text, wanted | (negative ? 0x80000000u : 0));
}

// The four texts around the float with bits b and the next one up.
void check_around(checker &c, std::uint32_t b, std::uint64_t random)
{
    bool negative = random & 1;
    auto spelling = static_cast<unsigned>(random >> 1);
    dyadic f = value_of(b);
    dyadic half = {2 * f.x + 1, f.e - 1};
    std::uint32_t up = b + 1; // the next float up; 0x7F800000 is infinity
    std::uint32_t even = (b & 1) ? up : b;
    const struct {
        dyadic v;
        where w;
        std::uint32_t wanted;
    } texts[] = {
        {f, where::at_float, b},
        {half, where::at_half, even},
        {half, where::below_half, b},
        {half, where::above_half, up},
    };
    for (const auto &t : texts) {
        check_hexadecimal(c, negative, t.v, t.w, t.wanted, spelling);
        check_decimal(c, negative, t.v, t.w, t.wanted, spelling >> 4);
        spelling = spelling * 7 + 3;
    }
}

} // namespace

int main(int argc, char **argv)
{
    count_and_seed given = read_command_line(argc, argv,
        "usage: real_check [FLOATS [SEED]]  (100000 and 20081231 when not given)\n",
        {100000, 20081231});
    if (given.exit_status >= 0)
        return given.exit_status;
    const std::uint64_t floats = given.count;
    checker c;
    random_bits random(given.seed);

    // The edges: zero, each binade of subnormals and the first normal one,
    // and the top of float's range.
    std::uint32_t edges[] = {0, 1, 2, 3, 0x7FFFFF, 0x800000, 0x800001, 0xFFFFFF, 0x1000000,
                             0x3F7FFFFF, 0x3F800000, 0x7F7FFFFE, 0x7F7FFFFF};
    for (std::uint32_t b : edges)
        for (int spelling = 0; spelling < 16; ++spelling)
            check_around(c, b, random.next());
    for (int k = 1; k <= 23; ++k)
        for (std::uint32_t b : {(1u << k) - 1, 1u << k, (1u << k) + 1})
            for (int spelling = 0; spelling < 4; ++spelling)
                check_around(c, b, random.next());

    // Random floats, one in four of them subnormal.
    for (std::uint64_t i = 0; i < floats; ++i) {
        std::uint64_t r = random.next();
        auto b = static_cast<std::uint32_t>(r) & 0x7FFFFFFF;
        if ((r >> 32) % 4 == 0)
            b &= 0x7FFFFF;
        if (b >= 0x7F800000)
            b -= 0x00800000;
        check_around(c, b, r >> 33);
    }

    std::printf("%" PRIu64 " conversions checked, %d wrong\n", c.checked, c.failures);
    return c.failures != 0;
}
