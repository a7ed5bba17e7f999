// A libFuzzer target for the reads: any bytes, through one read of each
// format the programs use, checked for what must hold whatever is typed:
//   - no crash and no sanitizer report;
//   - what a read leaves is the end of its input, in order;
//   - a read of one number takes its white space and then exactly the
//     characters that can still begin a number, and not the one after
//     them that cannot (it looks one character beyond what it keeps, and
//     no further);
//   - the value of a plain decimal number is the one that glibc's
//     correctly rounded strtof (or, for %d, strtoll held at the ends of
//     the range) gives for the same text.
//
// The grammar of a number is written out again below, as a plain scan of
// the whole text, independent of the reader's character-by-character rule.
#include "reading.h"

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether text is, ignoring case, the beginning of word.
bool begins_word(std::string_view text, std::string_view word)
{
    if (text.size() > word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lower(text[i]) != word[i])
            return false;
    return true;
}

std::string_view without_sign(std::string_view t)
{
    return !t.empty() && (t[0] == '+' || t[0] == '-') ? t.substr(1) : t;
}

// Whether t can begin a %d number: a sign, then decimal digits.
bool begins_int(std::string_view t)
{
    for (char c : without_sign(t))
        if (!digit(c))
            return false;
    return true;
}

// Whether t can begin a %f number: a sign, then the beginning of a decimal
// or hexadecimal numeral (digits with at most one point; once there is a
// digit, e or p, a sign and decimal digits), of "infinity", or of "nan"
// with a "(...)" of letters, digits and underscores.
bool begins_real(std::string_view t)
{
    t = without_sign(t);
    if (t.empty())
        return true;
    if (lower(t[0]) == 'i')
        return begins_word(t, "infinity");
    if (lower(t[0]) == 'n') {
        if (t.size() <= 3)
            return begins_word(t, "nan");
        if (!begins_word(t.substr(0, 3), "nan") || t[3] != '(')
            return false;
        std::size_t i = 4;
        while (i < t.size() && (digit(t[i]) || (lower(t[i]) >= 'a' && lower(t[i]) <= 'z') || t[i] == '_'))
            ++i;
        return i == t.size() || (t[i] == ')' && i + 1 == t.size());
    }
    bool hexadecimal = t.size() >= 2 && t[0] == '0' && lower(t[1]) == 'x';
    std::size_t i = hexadecimal ? 2 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (hexadecimal ? hex(t[i]) : digit(t[i]))
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (i == t.size())
        return true;
    if (!digits || lower(t[i]) != (hexadecimal ? 'p' : 'e'))
        return false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    for (; i < t.size(); ++i)
        if (!digit(t[i]))
            return false;
    return true;
}

// The plain decimal number that t is, if it is one (an exponent with no
// digits left off); otherwise empty.
std::string plain_decimal(std::string_view t)
{
    std::size_t i = t.size() - without_sign(t).size();
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (digit(t[i]))
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return {};
    std::size_t end = i;
    if (i < t.size() && lower(t[i]) == 'e') {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponent_digits = i;
        while (i < t.size() && digit(t[i]))
            ++i;
        if (i > exponent_digits)
            end = i;
    }
    return i == t.size() ? std::string(t.substr(0, end)) : std::string();
}

const std::uint32_t unfilled = 0x12345678;

// Stops the run at the first fault, saying which; libFuzzer then saves the
// input that made it.
[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fuzz_reading: %s\n", what);
    std::abort();
}

// What is left in the input after a read.
std::string rest_of(console::input &in)
{
    std::string rest;
    for (int c; (c = in.get()) != EOF;)
        rest += static_cast<char>(c);
    return rest;
}

// One read of format on bytes; what it left must be the end of the bytes.
// Returns how many bytes it took.
std::size_t read_once(std::string_view bytes, const char *format, void *const *targets)
{
    console::input in(bytes.data(), bytes.size());
    console::read_from(in, format, targets);
    std::string rest = rest_of(in);
    if (rest.size() > bytes.size() || bytes.substr(bytes.size() - rest.size()) != rest)
        fault("what the read left is not the end of its input");
    return bytes.size() - rest.size();
}

// The characters a read of one number took, after its white space; aborts
// unless they can begin a number and the next character could not
// continue them.
std::string_view taken_number(std::string_view bytes, std::size_t taken, bool (*begins)(std::string_view))
{
    std::size_t white = 0;
    while (white < bytes.size() && space(bytes[white]))
        ++white;
    if (taken < white)
        fault("the read did not take the white space before its number");
    std::string_view number = bytes.substr(white, taken - white);
    if (!begins(number))
        fault("the read took characters that cannot begin a number");
    if (taken < bytes.size() && begins(bytes.substr(white, taken - white + 1)))
        fault("the read left a character that could have continued its number");
    return number;
}

void check_int(std::string_view bytes)
{
    int value = INT_MIN + 12345;
    void *const targets[] = {&value};
    std::string_view number = taken_number(bytes, read_once(bytes, "%d", targets), begins_int);
    std::string_view digits = without_sign(number);
    if (digits.empty()) {
        if (value != INT_MIN + 12345)
            fault("%d filled its variable from no digits");
        return;
    }
    long long wanted = std::strtoll(std::string(number).c_str(), nullptr, 10);
    wanted = wanted < INT_MIN ? INT_MIN : wanted > INT_MAX ? INT_MAX : wanted;
    if (value != wanted)
        fault("%d read another value than strtoll's, held at the ends of the range");
}

void check_real(std::string_view bytes)
{
    float value = std::bit_cast<float>(unfilled);
    void *const targets[] = {&value};
    std::string_view number = taken_number(bytes, read_once(bytes, "%f", targets), begins_real);
    std::string decimal = plain_decimal(number);
    if (!decimal.empty()) {
        if (std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(std::strtof(decimal.c_str(), nullptr)))
            fault("%f read another value than glibc's strtof");
    } else if (number.find_first_of("0123456789iInN") == std::string_view::npos) {
        // A sign or a point alone, or nothing: no number, nothing filled.
        if (std::bit_cast<std::uint32_t>(value) != unfilled)
            fault("%f filled its variable from no number");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    check_int(bytes);
    check_real(bytes);
    int i[4];
    float f[3];
    void *const ints[] = {&i[0], &i[1], &i[2], &i[3]};
    void *const reals[] = {&f[0], &f[1], &f[2]};
    read_once(bytes, "%d%d%d%d", ints);
    read_once(bytes, "%d/%d/%d", ints);
    read_once(bytes, "%f%f%f", reals);
    return 0;
}
