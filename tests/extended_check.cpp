// Checks the software extended arithmetic against the x87 unit, bit for bit,
// for every operation and for the store to float, on millions of operands:
// random bit patterns, values shaped like the programs' own formulas,
// halfway cases, the edges of float's range, subnormals, signed zeros,
// infinities and NaNs.
//
//     extended_check [operations [seed]]
//
// Exits 0 when nothing differs, 1 when something does (the first
// differences are printed with their operands), and 77 where long double
// is not the x87 format, so there is nothing to check against.
#include "extended.h"
#include "check_program.h"

#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The command line: how many operations to check, and the seed of their
// operands.
count_and_seed arguments(int argc, char **argv)
{
    return read_command_line(argc, argv,
        "usage: extended_check [OPERATIONS [SEED]]  (12000000 and 20081231 when not given)\n",
        {12000000, 20081231});
}

} // namespace

#if LDBL_MANT_DIG != 64

int main(int argc, char **argv)
{
    if (count_and_seed given = arguments(argc, argv); given.exit_status >= 0)
        return given.exit_status;
    std::puts("long double is not the x87 format here: nothing to check against");
    return 77;
}

#else

namespace {

using console::soft::extended;
namespace soft = console::soft;

long double hardware(extended x)
{
    long double r = 0;
    std::memcpy(&r, &x.sig, sizeof x.sig);
    std::memcpy(reinterpret_cast<char *>(&r) + sizeof x.sig, &x.sign_exp, sizeof x.sign_exp);
    return r;
}

extended software(long double r)
{
    extended x;
    std::memcpy(&x.sig, &r, sizeof x.sig);
    std::memcpy(&x.sign_exp, reinterpret_cast<const char *>(&r) + sizeof x.sig, sizeof x.sign_exp);
    return x;
}

bool same(extended a, extended b) { return a.sign_exp == b.sign_exp && a.sig == b.sig; }

struct Tally {
    std::uint64_t checked = 0, failed = 0;

    void fault(const char *what)
    {
        if (++failed <= 20)
            std::printf("%s\n", what);
    }
};

Tally tally;
char line[256];

const char *show(extended x)
{
    static char text[4][40];
    static int next;
    char *t = text[next++ % 4];
    std::snprintf(t, 40, "%04x:%016" PRIx64, x.sign_exp, x.sig);
    return t;
}

// Compares one operation of the software with the same on the x87 unit,
// and the store to float of its result; returns the result.
extended check(char name, extended a, extended b)
{
    long double x = hardware(a), y = hardware(b), h;
    extended s;
    switch (name) {
    case '+': s = soft::add(a, b), h = x + y; break;
    case '-': s = soft::sub(a, b), h = x - y; break;
    case '*': s = soft::mul(a, b), h = x * y; break;
    default: s = soft::div(a, b), h = x / y; break;
    }
    ++tally.checked;
    if (!same(s, software(h))) {
        std::snprintf(line, sizeof line, "%s %c %s: software %s, x87 %s", show(a), name, show(b),
                      show(s), show(software(h)));
        tally.fault(line);
    }
    ++tally.checked;
    if (std::bit_cast<std::uint32_t>(soft::to_float(s)) != std::bit_cast<std::uint32_t>(static_cast<float>(h))) {
        std::snprintf(line, sizeof line, "to_float(%s): software %08x, x87 %08x", show(s),
                      std::bit_cast<std::uint32_t>(soft::to_float(s)), std::bit_cast<std::uint32_t>(static_cast<float>(h)));
        tally.fault(line);
    }
    return software(h);
}

extended checked_from_float(float f)
{
    ++tally.checked;
    long double h = f;
    if (!same(soft::from_float(f), software(h))) {
        std::snprintf(line, sizeof line, "from_float(%08x): software %s, x87 %s", std::bit_cast<std::uint32_t>(f),
                      show(soft::from_float(f)), show(software(h)));
        tally.fault(line);
    }
    return software(h);
}

extended checked_from_int(std::int32_t i)
{
    ++tally.checked;
    long double h = i;
    if (!same(soft::from_int(i), software(h))) {
        std::snprintf(line, sizeof line, "from_int(%" PRId32 "): software %s, x87 %s", i,
                      show(soft::from_int(i)), show(software(h)));
        tally.fault(line);
    }
    return software(h);
}

void check_store(extended a)
{
    ++tally.checked;
    float h = static_cast<float>(hardware(a));
    if (std::bit_cast<std::uint32_t>(soft::to_float(a)) != std::bit_cast<std::uint32_t>(h)) {
        std::snprintf(line, sizeof line, "to_float(%s): software %08x, x87 %08x", show(a),
                      std::bit_cast<std::uint32_t>(soft::to_float(a)), std::bit_cast<std::uint32_t>(h));
        tally.fault(line);
    }
}

class Operands {
public:
    explicit Operands(std::uint64_t seed) : random_(seed) {}

    std::uint64_t bits64() { return random_.next(); }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(bits64() % n); }
    bool coin() { return bits64() & 1; }

    // A float: any bit pattern, or an amount in cents as the programs read
    // them, or a value near the edges of float's range.
    float any_float()
    {
        switch (below(4)) {
        case 0:
            return std::bit_cast<float>(static_cast<std::uint32_t>(bits64()));
        case 1:
            return static_cast<float>(static_cast<double>(below(1000000000)) / 100 * (coin() ? 1 : -1));
        case 2: { // exponent at either end of the range, subnormals included
            std::uint32_t exp = coin() ? below(4) : 0xFB + below(5);
            return std::bit_cast<float>((coin() ? 0x80000000u : 0) | (exp << 23) | (below(1u << 23)));
        }
        default:
            return static_cast<float>(static_cast<std::int32_t>(bits64()) >> below(32));
        }
    }

    // An extended value of any class, encoded as the x87 unit encodes it.
    extended any_extended()
    {
        std::uint16_t sign = coin() ? 0x8000 : 0;
        std::uint64_t sig = bits64() | (std::uint64_t(1) << 63);
        std::uint16_t exp;
        switch (below(8)) {
        case 0: exp = static_cast<std::uint16_t>(1 + below(0x7FFE)); break;
        case 1: exp = static_cast<std::uint16_t>(1 + below(70)); break;             // near the bottom
        case 2: exp = static_cast<std::uint16_t>(0x7FFE - below(70)); break;        // near the top
        case 3: exp = static_cast<std::uint16_t>(0x3FFF - 160 + below(320)); break; // float's range
        case 4: exp = 0, sig >>= 1 + below(63); break;                                // denormal
        case 5: exp = 0, sig = 0; break;                                              // zero
        case 6: exp = 0x7FFF, sig = std::uint64_t(1) << 63; break;                    // infinity
        default: // NaN, quiet or signalling, any payload
            exp = 0x7FFF;
            sig = (std::uint64_t(1) << 63) | (bits64() >> 1);
            if ((sig << 1) == 0)
                sig |= 1;
            break;
        }
        return {static_cast<std::uint16_t>(sign | exp), sig};
    }

    // Halfway, or one unit either side of halfway, between two floats: the
    // store's ties, in the normal and in the subnormal range.
    extended float_halfway()
    {
        std::int32_t exp = 0x3FFF - 150 + static_cast<std::int32_t>(below(300));
        std::uint64_t sig = (bits64() | (std::uint64_t(1) << 63)) & ~((std::uint64_t(1) << 40) - 1);
        int shift = exp < 0x3FFF - 126 ? 0x3FFF - 126 - exp : 0; // a float subnormal keeps fewer bits
        if (shift > 23)
            shift = 23;
        sig &= ~((std::uint64_t(1) << (40 + shift)) - 1);
        sig |= std::uint64_t(1) << (39 + shift);
        sig += static_cast<std::uint64_t>(static_cast<std::int64_t>(below(3)) - 1);
        return {static_cast<std::uint16_t>((coin() ? 0x8000 : 0) | exp), sig};
    }

    // An addend that puts a + b exactly halfway between two extended
    // numbers, or just beside halfway.
    extended halfway_partner(extended a)
    {
        std::int32_t exp = (a.sign_exp & 0x7FFF) - 64 - static_cast<std::int32_t>(below(2));
        if (exp < 1)
            return a;
        std::uint64_t sig = (std::uint64_t(1) << 63) | (below(3) == 0 ? bits64() >> 1 : 0);
        return {static_cast<std::uint16_t>((coin() ? 0x8000 : 0) | exp), sig};
    }

    extended constant()
    {
        static const std::int32_t constants[] = {3, 5, 7, 10, 25, 50, 100};
        return checked_from_int(coin() ? constants[below(7)] : static_cast<std::int32_t>(bits64()));
    }

private:
    random_bits random_;
};

const char operations[] = {'+', '-', '*', '/'};

// Values whose handling is set apart: signed zeros, infinities, NaNs of
// both signs sharing payloads (quiet and signalling), the smallest and
// largest values, and ordinary ones beside them.
const extended specials[] = {
    {0x0000, 0},                     {0x8000, 0},
    {0x7FFF, 0x8000000000000000},    {0xFFFF, 0x8000000000000000},
    {0x7FFF, 0xC000000000000000},    {0xFFFF, 0xC000000000000000},
    {0x7FFF, 0xC000000000000123},    {0xFFFF, 0xC000000000000123},
    {0x7FFF, 0x8000000000000123},    {0xFFFF, 0x8000000000000123},
    {0x7FFF, 0x8000000000000456},    {0x7FFF, 0xC000000000000456},
    {0x0000, 0x0000000000000001},    {0x8000, 0x0000000000000001},
    {0x0000, 0x7FFFFFFFFFFFFFFF},    {0x0001, 0x8000000000000000},
    {0x7FFE, 0xFFFFFFFFFFFFFFFF},    {0xFFFE, 0xFFFFFFFFFFFFFFFF},
    {0x3FFF, 0x8000000000000000},    {0xBFFF, 0x8000000000000000},
    {0x3FFF, 0x8000000000000001},    {0x3FFE, 0xFFFFFFFFFFFFFFFF},
    {0x3F80, 0x8000010000000000},    {0x3F6A, 0xC000000000000000},
    {0x407E, 0xFFFFFF8000000000},    {0x407E, 0xFFFFFF7FFFFFFFFF},
};

} // namespace

int main(int argc, char **argv)
{
    count_and_seed given = arguments(argc, argv);
    if (given.exit_status >= 0)
        return given.exit_status;
    std::uint64_t wanted = given.count;
    Operands gen(given.seed);
    extended recent = soft::from_int(0);

    for (extended a : specials)
        for (extended b : specials)
            for (char op : operations)
                check(op, a, b);

    while (tally.checked < wanted) {
        switch (gen.below(6)) {
        case 0: { // any two values of any class, or the last result
            extended a = gen.coin() ? gen.any_extended() : recent;
            recent = check(operations[gen.below(4)], a, gen.any_extended());
            break;
        }
        case 1: { // floats as the programs hold them, with constants
            extended a = checked_from_float(gen.any_float());
            extended b = gen.coin() ? checked_from_float(gen.any_float()) : gen.constant();
            recent = check(operations[gen.below(4)], a, b);
            break;
        }
        case 2: { // the programs' formulas: x * p / 100, (a + b + c) / 3, (s + 50) - t
            extended s = checked_from_float(gen.any_float());
            extended p = gen.coin() ? gen.constant() : checked_from_float(gen.any_float());
            check('/', check('*', s, p), soft::from_int(100));
            extended b = checked_from_float(gen.any_float()), c = checked_from_float(gen.any_float());
            check('/', check('+', check('+', s, b), c), soft::from_int(3));
            check('-', check('+', s, soft::from_int(50)), b);
            break;
        }
        case 3: { // the weighted mean
            extended n[3], w[3];
            for (int i = 0; i < 3; ++i) {
                n[i] = checked_from_float(gen.any_float());
                w[i] = checked_from_float(gen.any_float());
            }
            extended top = check('+', check('+', check('*', n[0], w[0]), check('*', n[1], w[1])),
                                 check('*', n[2], w[2]));
            recent = check('/', top, check('+', check('+', w[0], w[1]), w[2]));
            break;
        }
        case 4: { // sums exactly at, or beside, halfway
            extended a = gen.any_extended();
            check(gen.coin() ? '+' : '-', a, gen.halfway_partner(a));
            break;
        }
        default: // stores exactly at, or beside, halfway
            check_store(gen.float_halfway());
            check_store(gen.any_extended());
            break;
        }
    }

    std::printf("seed %" PRIu64 ": %" PRIu64 " passed, %" PRIu64 " failed\n", given.seed,
                tally.checked - tally.failed, tally.failed);
    return tally.failed ? 1 : 0;
}

#endif
