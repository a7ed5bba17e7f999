/*
 * Looks up a program's row and builds the list of inputs it is checked on: stored table cases
 * first, then typings filled in with random numbers. Every random choice comes from the one
 * generator the caller passes along, so the order of the calls to it decides the result. Adding,
 * dropping or reordering a draw changes every later case for the same seed.
 */
#include "cases.h"

#include <cstdlib>
#include <cstring>

namespace conferir {

// The result points into the programs table, so nobody frees it; an unknown name gives nullptr.
const program_row *find_program(const string &name)
{
    for (std::size_t i = 0; i < program_count; ++i)
        if (name == programs[i].name)
            return &programs[i];
    return nullptr;
}

std::uint64_t random_numbers::next()
{
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

std::int64_t random_numbers::between(std::int64_t low, std::int64_t high)
{
    // Needs low <= high and a difference that fits in 64 signed bits; the + 1 makes high itself
    // reachable.
    std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<std::int64_t>(next() % span);
}

namespace {

// One number of a typing, as its braces say (cases.h has the forms).
string drawn(const string &what, random_numbers &random)
{
    if (what == "int") {
        if (random.next() % 2 == 0)
            return decimal(random.between(-2147483648LL, 2147483647LL));
        // The other half of the draws lands within 999 of an end: near = 5 gives 2147483642 or
        // -2147483643.
        std::int64_t near = random.between(0, 999);
        return decimal(random.next() % 2 == 0 ? 2147483647LL - near : -2147483648LL + near);
    }
    std::size_t dots = what.find("..");
    // The bar is looked for first, so listed texts may themselves contain two dots. With neither
    // mark, the text is a list of one and comes back unchanged.
    if (what.find('|') != string::npos || dots == string::npos) {
        list<string> texts;
        for (std::size_t from = 0;;) {
            std::size_t bar = what.find('|', from);
            texts.push_back(what.substr(from, bar - from));
            if (bar == string::npos)
                break;
            from = bar + 1;
        }
        return texts[random.below(texts.size())];
    }
    string low = what.substr(0, dots), high = what.substr(dots + 2);
    int decimals = 0;
    if (std::size_t point = high.find('.'); point != string::npos) {
        // For 0..10.2 this picks 0 to 2 decimals, and high is then cut to 10.
        decimals = static_cast<int>(random.between(0, number_of(high.c_str() + point + 1)));
        high = high.substr(0, point);
    }
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Drawn as a whole number of the smallest decimal unit: 0..10 with one decimal draws from 0 to
    // 100, and 57 is written 5.7.
    std::int64_t value = random.between(number_of(low.c_str()) * scale, number_of(high.c_str()) * scale);
    // The sign is written apart because -5 / 10 is 0, which would lose the minus of -0.5.
    string text = value < 0 ? "-" : "";
    std::int64_t magnitude = value < 0 ? -value : value;
    text += decimal(magnitude / scale);
    if (decimals > 0) {
        string part = decimal(magnitude % scale);
        // Zeros restore the places lost in the remainder: 705 at two decimals leaves 5, written
        // 7.05.
        text += "." + string(static_cast<std::size_t>(decimals) - part.size(), '0') + part;
    }
    return text;
}

} // namespace

string draw(const char *typing, random_numbers &random)
{
    string text;
    for (const char *c = typing; *c != '\0'; ++c) {
        const char *end = *c == '{' ? std::strchr(c, '}') : nullptr;
        // An opening brace that is never closed is copied as plain text.
        if (end == nullptr) {
            text += *c;
            continue;
        }
        text += drawn(string(c + 1, static_cast<std::size_t>(end - c - 1)), random);
        c = end;
    }
    return text;
}

list<check_case> cases_of(const program_row &row, bool with_odd, std::size_t count,
                                 random_numbers &random)
{
    list<check_case> cases;
    for (std::size_t i = 0; i < row.case_count; ++i) {
        const table_case &c = row.cases[i];
        if ((!c.odd && !c.far) || with_odd)
            cases.push_back({string(c.typed, c.size), c.odd, c.far, false});
    }
    // Far typings stand after the ordinary ones in draws, so a larger bound lets them in and an
    // index from draw_count up marks one. It must not be 0 when count is above 0.
    const std::size_t typings = row.draw_count + (with_odd ? row.far_count : 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t which = random.below(typings);
        cases.push_back({draw(row.draws[which], random), false, which >= row.draw_count, true});
    }
    return cases;
}

} // namespace conferir
