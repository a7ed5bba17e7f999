// Unit tests of the console frame: the extended evaluation of formulas, the
// store to float, and how real numbers are written.
#include "console.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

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

std::uint32_t bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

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
    EXPECT_EQ(bits(to_float(ext(-1e-30f) * ext(1e-30f))), 0x80000000u);
}

TEST(Formula, DivisionByZeroGivesInfinityOrNan)
{
    EXPECT_EQ(to_float(ext(2.0f) / (ext(1.0f) - ext(1.0f))), inf);
    EXPECT_EQ(to_float(ext(-3.0f) / (ext(1.0f) + ext(1.0f) - 2)), -inf);
    EXPECT_TRUE(std::isnan(to_float(ext(0.0f) / 0)));
}

std::string printed(float a, float b)
{
    testing::internal::CaptureStdout();
    console::print("[%7.2f][%3.2f]\n", a, b);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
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

} // namespace
