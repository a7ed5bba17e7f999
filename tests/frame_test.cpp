// Unit tests of the console frame: the extended evaluation of formulas, the
// store to float, how real numbers are written, which characters a read
// takes, and how many bytes make a key at the pause.
#include "console.h"
#include "keys.h"
#include "reading.h"
#include "real_number.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "check.h"

using console::ext;

namespace {

const float inf = std::numeric_limits<float>::infinity();

// A formula may not mix float into ext by accident: a float enters only
// through an explicit ext(...), and an ext leaves only through to_float.
static_assert(!std::is_convertible_v<float, ext>);
static_assert(!std::is_convertible_v<double, ext>);
static_assert(std::is_convertible_v<int, ext>);
static_assert(!std::is_convertible_v<ext, float>);
template <class A, class B>
concept adds = requires(A a, B b) { a + b; };
template <class A, class B>
concept divides = requires(A a, B b) { a / b; };
static_assert(adds<ext, int> && divides<ext, int>);
static_assert(!adds<ext, float> && !adds<float, ext>);
static_assert(!divides<ext, double> && !divides<ext, long double>);

// Each formula is computed once in extended precision and rounded once;
// each of these results differs when any step rounds to float or double,
// or when the significand is wider than 64 bits.
TEST(Formula, EvaluatesWithA64BitSignificandAndRoundsOnceWhenStored)
{
    // Partial sums held exactly: rounding them to float loses both ones.
    EXPECT_EQ(to_float((ext(16777216.0f) + ext(1.0f) + ext(1.0f)) / 3), 5592406.0f);

    // The product enters the division unrounded: 3460.15 is held as
    // 3460.14990234375, whose tenth lies just below 346.015.
    EXPECT_EQ(to_float(ext(3460.15f) * 10 / 100), 346.01498413085938f);

    // A 53-bit evaluation gives 749699941814763520.
    float sal = 8.33e17f;
    float imp = to_float(ext(sal) * 10 / 100);
    EXPECT_EQ(to_float(ext(sal) + 50 - ext(imp)), 749700010534240256.0f);

    // A 113-bit evaluation gives 130364056 and 2140213.25.
    EXPECT_EQ(to_float((ext(2.250e-22f) + ext(391091184.829767530f) + ext(956.0f)) / 3),
              130364048.0f);
    EXPECT_EQ(to_float((ext(-1260050.12f) + ext(7680689.33f) + ext(3.899e-26f)) / 3),
              2140213.0f);

    // A halfway case of the store goes to the even neighbour.
    float base = 10773.22f;
    float grat = to_float(ext(base) * 5 / 100);
    float tax = to_float(ext(base) * 7 / 100);
    EXPECT_EQ(to_float(ext(base) + ext(grat) - ext(tax)), 10557.755859375f);
}

TEST(Formula, IntermediatesBeyondFloatRangeAreHeld)
{
    float n = 1e10f, w = 1e30f;
    ext numerator = ext(n) * ext(w) + ext(n) * ext(w) + ext(n) * ext(w);
    EXPECT_EQ(to_float(numerator / (ext(w) + ext(w) + ext(w))), 1e10f);
}

TEST(Formula, StoreFollowsIeeeAtTheEdgesOfFloat)
{
    EXPECT_EQ(to_float(ext(3e38f) * 5 / 4), inf);
    EXPECT_EQ(to_float(ext(-3e38f) * 5 / 4), -inf);
    // Below the normal range the store gives a subnormal, or zero.
    EXPECT_EQ(to_float(ext(1e-30f) * ext(1e-10f)), 1e-40f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(to_float(ext(-1e-30f) * ext(1e-30f))), 0x80000000u);
}

TEST(Formula, DivisionByZeroGivesInfinityOrNan)
{
    EXPECT_EQ(to_float(ext(2.0f) / (ext(1.0f) - ext(1.0f))), inf);
    EXPECT_EQ(to_float(ext(-3.0f) / (ext(1.0f) + ext(1.0f) - 2)), -inf);
    EXPECT_TRUE(std::isnan(to_float(ext(0.0f) / 0)));
}

// A result line is printf with each float handed over by console::printf_arg;
// this is the text it writes for two of them.
const char *printed(float a, float b)
{
    static char text[64];
    std::snprintf(text, sizeof text, "[%7.2f][%3.2f]\n", console::printf_arg(a), console::printf_arg(b));
    return text;
}

TEST(Print, WritesInfinityAndNanByOneRule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(printed(inf, inf), "[    inf][inf]\n");
    EXPECT_EQ(printed(-inf, -inf), "[   -inf][-inf]\n");
    EXPECT_EQ(printed(nan, nan), "[    nan][nan]\n");
    EXPECT_EQ(printed(-nan, to_float(ext(0.0f) / 0)), "[    nan][nan]\n");
}

TEST(Print, RoundsToTwoDecimalsHalfwayToEven)
{
    EXPECT_EQ(printed(250.125f, 0.125f), "[ 250.12][0.12]\n");
    EXPECT_EQ(printed(1250.625f, 8.625f), "[1250.62][8.62]\n");
    EXPECT_EQ(printed(1.375f, 60.375f), "[   1.38][60.38]\n");
    EXPECT_EQ(printed(2.675f, 1000.1f), "[   2.67][1000.10]\n");
    EXPECT_EQ(printed(-0.001f, 0.0f), "[  -0.00][0.00]\n");
    EXPECT_EQ(printed(12345678.0f, 10.0f), "[12345678.00][10.00]\n");
}

// ---- Reading --------------------------------------------------------------

// What a read leaves in the input.
const char *rest_of(console::input &in)
{
    static char rest[64];
    std::size_t n = 0;
    for (int c; n + 1 < sizeof rest && (c = in.get()) != EOF;)
        rest[n++] = static_cast<char>(c);
    rest[n] = '\0';
    return rest;
}

const std::uint32_t unfilled = 0x12345678; // the bits of a float no row reads
const std::uint32_t nan_bits = 0x7FC00000;

// One %f read of each text: the float it fills (or unfilled, when the
// conversion fails) and what it leaves for the next read. The characters a
// number takes are those that can still begin a number; its value is the
// longest number among them.
const struct {
    const char *typed;
    std::uint32_t filled;
    const char *left;
} real_reads[] = {
    {"7", 0x40E00000, ""},
    {"  \t\n\v\f\r7.5x", 0x40F00000, "x"},
    {".5", 0x3F000000, ""},
    {"7.", 0x40E00000, ""},
    {"+7", 0x40E00000, ""},
    {"-2.5", 0xC0200000, ""},
    {"1e3", 0x447A0000, ""},
    {"1E+3", 0x447A0000, ""},
    {"1e-3", 0x3A83126F, ""},
    {"1500,50", 0x44BB8000, ",50"},
    // An exponent with no digits: the number ends before it, and what was
    // taken of it is gone.
    {"1e", 0x3F800000, ""},
    {"1e 5", 0x3F800000, " 5"},
    {"1e+ 5", 0x3F800000, " 5"},
    {"1e-x", 0x3F800000, "x"},
    {"1ee5", 0x3F800000, "e5"},
    {"1.5.5", 0x3FC00000, ".5"},
    {".e5", unfilled, "e5"},
    // A sign or a point with no digit is no number.
    {"-.", unfilled, ""},
    {"-.x", unfilled, "x"},
    {".", unfilled, ""},
    {"+", unfilled, ""},
    {"- 5", unfilled, " 5"},
    {"+-5", unfilled, "-5"},
    {",5", unfilled, ",5"},
    {"", unfilled, ""},
    {" \n ", unfilled, ""},
    // Hexadecimal: "0x" alone is the number 0.
    {"0x1.8p3", 0x41400000, ""},
    {"0X1P-1", 0x3F000000, ""},
    {"0x.8", 0x3F000000, ""},
    {"0x1e", 0x41F00000, ""},
    {"0x1p", 0x3F800000, ""},
    {"0x1p+", 0x3F800000, ""},
    {"0x1p3.5", 0x41000000, ".5"},
    {"0x", 0x00000000, ""},
    {"-0x", 0x80000000, ""},
    {"0xg", 0x00000000, "g"},
    {"0x.", 0x00000000, ""},
    {"0x.p1", 0x00000000, "p1"},
    {"00x1", 0x00000000, "x1"},
    // Infinity and not-a-number, in either case; "inf" is enough.
    {"inf", 0x7F800000, ""},
    {"INF", 0x7F800000, ""},
    {"-Infinity", 0xFF800000, ""},
    {"infinityx", 0x7F800000, "x"},
    {"infin", 0x7F800000, ""},
    {"infinit5", 0x7F800000, "5"},
    {"i", unfilled, ""},
    {"in", unfilled, ""},
    {"i1", unfilled, "1"},
    {"ix", unfilled, "x"},
    {"nan", nan_bits, ""},
    {"NaN", nan_bits, ""},
    {"-nan", 0x80000000 | nan_bits, ""},
    {"nanx", nan_bits, "x"},
    {"nan(", nan_bits, ""},
    {"nan(abc", nan_bits, ""},
    {"nan(abc)", nan_bits, ""},
    {"nan(a_1)x", nan_bits, "x"},
    {"nan()", nan_bits, ""},
    {"nan(a b)", nan_bits, " b)"},
    {"n", unfilled, ""},
    {"na", unfilled, ""},
    {"na5", unfilled, "5"},
    // Beyond float's range: an infinity, or a zero, of the number's sign.
    {"1e40", 0x7F800000, ""},
    {"-1e40", 0xFF800000, ""},
    {"1e-50", 0x00000000, ""},
    {"-1e-50", 0x80000000, ""},
    {"0x1p128", 0x7F800000, ""},
    {"-0x1p-150", 0x80000000, ""},
    {"0x1p-149", 0x00000001, ""},
    {"1e999999999999999999999", 0x7F800000, ""},
    {"1e-999999999999999999999", 0x00000000, ""},
    {"0e999999999999999999999", 0x00000000, ""},
    {"99999999999999999999", 0x60AD78EC, ""},
};

// One %f read from in: the float it fills, or unfilled where it fails.
float read_real(console::input &in)
{
    float value = std::bit_cast<float>(unfilled);
    void *const targets[] = {&value};
    console::read_from(in, "%f", targets);
    return value;
}

TEST(Read, ARealNumberTakesTheCharactersThatCanBeginANumber)
{
    for (const auto &row : real_reads) {
        console::input in(row.typed);
        float value = read_real(in);
        check::row() = row.typed;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), row.filled);
        EXPECT_EQ(rest_of(in), row.left);
    }
}

// Many digits decide the value only as far as they must, and are all taken.
TEST(Read, ARealNumberOfAnyLengthIsTakenWholeAndRoundedOnce)
{
    static char typed[4096];
    auto read = [](const char *text, const char *rest) {
        console::input in(text);
        float value = read_real(in);
        EXPECT_EQ(rest_of(in), rest);
        return value;
    };
    // 0.000...0001e+3000, with 2999 zeros: 1.
    std::strcpy(typed, "0.");
    std::memset(typed + 2, '0', 2999);
    std::strcpy(typed + 2 + 2999, "1e+3000 x");
    EXPECT_EQ(read(typed, " x"), 1.0f);
    // 1 and 3000 zeros, then e-3000: 1.
    typed[0] = '1';
    std::memset(typed + 1, '0', 3000);
    std::strcpy(typed + 1 + 3000, "e-3000");
    EXPECT_EQ(read(typed, ""), 1.0f);
    // 16777217 (halfway between two floats) goes to the even one, 16777216,
    // unless a nonzero digit follows, however far away.
    std::strcpy(typed, "16777217.");
    std::memset(typed + 9, '0', 3000);
    typed[9 + 3000] = '\0';
    EXPECT_EQ(read(typed, ""), 16777216.0f);
    std::strcpy(typed + 9 + 3000, "1");
    EXPECT_EQ(read(typed, ""), 16777218.0f);
    // The same in hexadecimal: 0x1000001 is halfway too.
    std::strcpy(typed, "0x1000001.");
    std::memset(typed + 10, '0', 3000);
    typed[10 + 3000] = '\0';
    EXPECT_EQ(read(typed, ""), 16777216.0f);
    std::strcpy(typed + 10 + 3000, "1");
    EXPECT_EQ(read(typed, ""), 16777218.0f);
    // Beyond the digits kept, a nonzero digit is remembered however many
    // zeros follow it: after the point, before it, and in hexadecimal.
    std::strcpy(typed, "16777217.");
    std::memset(typed + 9, '0', 120);
    std::strcpy(typed + 9 + 120, "10");
    EXPECT_EQ(read(typed, ""), 16777218.0f);
    std::strcpy(typed, "16777217");
    std::memset(typed + 8, '0', 112);
    std::strcpy(typed + 8 + 112, "10000e-117");
    EXPECT_EQ(read(typed, ""), 16777218.0f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read("0x10000010000000000100", "")), 0x65800001u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read("0x10000010000000000000", "")), 0x65800000u);
    // A whole number beyond 62 bits keeps all the bits it drops, not the
    // last one only: 2^64 + 2^40 is halfway between two floats, and 2 or 4
    // more (dropped above the lowest place) is beyond halfway.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read("18446745173221179392", "")), 0x5F800000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read("18446745173221179394", "")), 0x5F800001u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read("18446745173221179396", "")), 0x5F800001u);
}

// An exponent is worth what it says, however many digits it has: past 2^31
// and 2^32, and past any width a C library's long has.
TEST(Read, AnExponentOfAnyLengthIsHeldExactly)
{
    const struct {
        const char *typed;
        std::uint32_t filled;
    } rows[] = {
        {"1e3000000000", 0x7F800000},
        {"-1e3000000000", 0xFF800000},
        {"1e-3000000000", 0x00000000},
        {"-1e-3000000000", 0x80000000},
        {"1e2147483647", 0x7F800000},
        {"1e2147483648", 0x7F800000},
        {"1e2147483649", 0x7F800000},
        {"1e-2147483648", 0x00000000},
        {"1e-2147483649", 0x00000000},
        {"1e4294967295", 0x7F800000},
        {"1e4294967296", 0x7F800000},
        {"1e4294967297", 0x7F800000},
        {"1e-4294967296", 0x00000000},
        {"1e-4294967297", 0x00000000},
        {"5e4294967296", 0x7F800000},
        {"1e1000000000", 0x7F800000},
        {"1e-1000000000", 0x00000000},
        {"1e9223372036854775807", 0x7F800000},
        {"1e9223372036854775808", 0x7F800000},
        {"1e-9223372036854775809", 0x00000000},
        {"1e18446744073709551616", 0x7F800000},
        {"1e-18446744073709551617", 0x00000000},
        {"1e123456789012345678901234567890", 0x7F800000},
        {"1e-123456789012345678901234567890", 0x00000000},
        {"0e123456789012345678901234567890", 0x00000000},
        {"-0e-123456789012345678901234567890", 0x80000000},
        {"0x1p2147483648", 0x7F800000},
        {"0x1p-2147483649", 0x00000000},
        {"0x1p4294967296", 0x7F800000},
        {"0x1p-4294967296", 0x00000000},
        {"0x1p4294967297", 0x7F800000},
        {"-0x1p123456789012345678901234567890", 0xFF800000},
        {"0x1p-123456789012345678901234567890", 0x00000000},
        // Leading zeros of an exponent count for nothing.
        {"1e000000000000000000000000000003", 0x447A0000},
        {"1e-00000000000000000000000000003", 0x3A83126F},
        {"0x1p+000000000000000000000000000004", 0x41800000},
    };
    for (const auto &row : rows) {
        console::input in(row.typed);
        check::row() = row.typed;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read_real(in)), row.filled);
    }
}

// A run of zeros moves the point by its full length, however far that
// takes it past the exponent. Hundreds of megabytes of zeros are handed to
// the conversion directly, as a read would hand them over.
TEST(Read, ARunOfZerosMovesThePointByItsFullLength)
{
    using console::real_number;
    auto hexadecimal = [](const char *before, long long zeros, bool after_point,
                          const char *after, const char *exponent) {
        real_number number;
        number.set_kind(real_number::kind::hexadecimal);
        for (const char *d = before; *d != '\0'; ++d)
            number.significand_digit(*d - '0', false);
        for (long long i = 0; i < zeros; ++i)
            number.significand_digit(0, after_point);
        for (const char *d = after; *d != '\0'; ++d)
            number.significand_digit(*d - '0', after_point);
        if (*exponent == '-')
            number.exponent_negative(), ++exponent;
        for (; *exponent != '\0'; ++exponent)
            number.exponent_digit(*exponent - '0');
        return number.value();
    };
    // 0x0.000...01 with the 1 at the 250,000,000th place is 2^-1000000000,
    // and 0x1000...0 with 250,000,000 zeros is 2^1000000000.
    EXPECT_EQ(hexadecimal("0", 249999999, true, "1", "10000000000"), inf);
    EXPECT_EQ(hexadecimal("1", 250000000, false, "", "-10000000000"), 0.0f);
    EXPECT_EQ(hexadecimal("0", 2499999, true, "1", "10000000"), 1.0f);
    EXPECT_EQ(hexadecimal("1", 2500000, false, "", "-10000000"), 1.0f);
}

TEST(Read, AWholeNumberIsHeldAtTheEndsOfTheRange)
{
    const struct {
        const char *typed;
        int filled;
        const char *left;
    } rows[] = {
        {"08", 8, ""},
        {"+4", 4, ""},
        {"5x", 5, "x"},
        {" \n -45 ", -45, " "},
        {"2147483647", INT_MAX, ""},
        {"2147483648", INT_MAX, ""},
        {"-2147483648", INT_MIN, ""},
        {"-2147483649", INT_MIN, ""},
        {"99999999999999999999999999999999999999999999", INT_MAX, ""},
        {"+-5", -1, "-5"},
        {"- 5", -1, " 5"},
        {"5.5", 5, ".5"},
        {"x", -1, "x"},
        {"", -1, ""},
    };
    for (const auto &row : rows) {
        console::input in(row.typed);
        int value = -1;
        void *const targets[] = {&value};
        console::read_from(in, "%d", targets);
        check::row() = row.typed;
        EXPECT_EQ(value, row.filled);
        EXPECT_EQ(rest_of(in), row.left);
    }
}

TEST(Read, AFormatStopsAtTheFirstMismatchAndTheEndIsFinal)
{
    int dia = -1, mes = -1, ano = -1;
    void *const date[] = {&dia, &mes, &ano};
    console::input spaced("15 /3/2008");
    console::read_from(spaced, "%d/%d/%d", date);
    EXPECT_EQ(dia, 15);
    EXPECT_EQ(mes, -1);
    EXPECT_EQ(rest_of(spaced), " /3/2008");

    console::input after_slash("15/ 3/\n2008\n");
    console::read_from(after_slash, "%d/%d/%d", date);
    EXPECT_EQ(ano, 2008);
    EXPECT_EQ(rest_of(after_slash), "\n");

    // Once the input has ended, a later read meets the end at once.
    console::input ended("7");
    float a = 0, b = 0, c = 0;
    void *const three[] = {&a, &b, &c};
    console::read_from(ended, "%f%f%f", three);
    EXPECT_EQ(a, 7.0f);
    EXPECT_EQ(ended.get(), EOF);
    EXPECT_EQ(ended.get(), EOF);
}

// ---- Keys -----------------------------------------------------------------

// Each row: the bytes that come from the terminal, how many of them make
// the first key, and whether the reader took one more that is not part of
// it (and must be left for the next reader).
const struct {
    const char *bytes;
    std::size_t key;
    bool one_more;
} key_rows[] = {
    {"k", 1, false},
    {"\x1b", 1, false},                     // Esc alone
    {"\x1b[A", 3, false},                   // up arrow
    {"\x1b[1;5C", 6, false},                // Ctrl+right arrow
    {"\x1b[A\x1b[B", 3, false},             // two arrows: the first
    {"\x1b[[A", 4, false},                  // F1 on the Linux console
    {"\x1bOP", 3, false},                   // F1
    {"\x1bO5P", 4, false},                  // Ctrl+F1 as SS3 with a parameter
    {"\x1bO1;5P", 6, false},
    {"\x1b\x1b[A", 4, false},               // Alt+up arrow
    {"\x1b\x1bOP", 4, false},               // Alt+F1
    {"\x1b\x1b", 2, false},                 // Alt+Esc
    {"\x1bx", 2, false},                    // Alt+x
    {"\x1b\r", 2, false},                   // Alt+Enter
    {"\x1b\xc3\xa9", 3, false},             // Alt+e acute
    {"\x1b\xc3\xa7", 3, false},             // Alt+c cedilla
    {"\xc3\xa9", 2, false},                 // e acute
    {"\xe2\x82\xac", 3, false},             // the euro sign
    {"\xf0\x9f\x98\x80", 4, false},         // an emoji
    {"\xc3\xa9\xc3\xa9", 2, false},         // two letters: the first
    {"\xc3", 1, false},                     // a lead byte whose rest never comes
    {"\xe0" "a", 1, true},                  // Latin-1 a grave, then a
    {"\xe2\x82" "b", 2, true},
    {"\xc0\xa9", 1, false},                 // bytes that start no key: one each
    {"\xff" "a", 1, false},
    {"\x80\x80", 1, false},
    {"\x1b\x80", 1, true},                  // Esc, then a byte that is no key
    {"\x1b\x1b" "x", 2, true},
    {"\x1b[\x03", 2, true},
    {"\x1bO\x7f", 2, true},
    {"\x1b[[x", 3, true},
    {"\x1b[3~", 4, false},                 // Delete
    {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;~", 47, false}, // parameters beyond 32 bytes
};

TEST(Keys, AKeyIsTakenWholeAndNothingAfterIt)
{
    for (const auto &row : key_rows) {
        std::size_t length = std::strlen(row.bytes), taken = 1;
        int extra = console::keys::take_rest(static_cast<unsigned char>(row.bytes[0]), [&] {
            return taken < length ? static_cast<unsigned char>(row.bytes[taken++])
                                  : console::keys::none;
        });
        static char described[3 * 64 + 1];
        for (std::size_t i = 0; i < length; ++i)
            std::snprintf(described + 3 * i, 4, "%02x ", static_cast<unsigned char>(row.bytes[i]));
        check::row() = described;
        EXPECT_EQ(extra != console::keys::none, row.one_more);
        EXPECT_EQ(static_cast<std::uint64_t>(taken - (row.one_more ? 1 : 0)),
                  static_cast<std::uint64_t>(row.key));
        if (row.one_more)
            EXPECT_EQ(extra, static_cast<int>(static_cast<unsigned char>(row.bytes[taken - 1])));
    }
}

} // namespace

CHECK_MAIN
