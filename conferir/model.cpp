// Running an exercise's source built again in another arithmetic
// (model/console.h) in conferir's memory: its reads take a case's input by
// the frame's own reading rules, its prompts and results are kept.
#include "model.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "input.h"
#include "model/dialogue.h"
#include "model_rows.h"
#include "reading.h"

namespace conferir {

namespace {

// The arithmetics of model/console.h, by their number there.
const arithmetic arithmetics[] = {
    {"precisao estendida", "variaveis float e cada conta em precisao estendida", true},
    {"float", "variaveis float e cada conta em float", false},
    {"float, com as contas em double", "variaveis float e as contas em double (com uma constante como 100.0)", false},
    {"double", "variaveis double (ou em Python, ou em JavaScript)", false},
    {"long double", "variaveis long double", false},
};

// The run under way: its input, what it has written, how it writes a
// halfway amount.
struct model_run {
    const string *text;
    console::input *in;
    string *out;
    bool ties_away;
};
model_run current = {nullptr, nullptr, nullptr, false};

// A number of a %f conversion written with its width and precision.
string fixed(const string &written_as, long double value)
{
    if (std::isnan(value))
        value = std::fabs(value); // "nan", never "-nan", as the programs write it
    char text[8192];
    const string as_long = written_as.substr(0, written_as.size() - 1) + "Lf";
    std::snprintf(text, sizeof text, as_long.c_str(), value);
    // Halfway between two hundredths, written away from zero, as the
    // printf of Windows' old C library (msvcrt) writes it. Told for a
    // value a double holds: times 100 it is exact in long double.
    if (!current.ties_away || !std::isfinite(value) ||
        static_cast<long double>(static_cast<double>(value)) != value)
        return text;
    std::size_t point = written_as.find('.');
    if (point == string::npos || written_as[point + 1] != '2')
        return text;
    long double hundred = value * 100;
    if (hundred - std::floor(hundred) != 0.5L)
        return text;
    long double away = (value < 0 ? -std::floor(-hundred) - 1 : std::floor(hundred) + 1) / 100;
    std::snprintf(text, sizeof text, as_long.c_str(), away);
    return text;
}

} // namespace

list<model_answer> model_answers(const char *name, const string &input)
{
    list<model_answer> answers;
    for (std::size_t i = 0; i < model_row_count; ++i) {
        const model_row &row = model_rows[i];
        if (!(string(row.name) == name))
            continue;
        for (bool away : {false, true}) {
            console::input in(input.data(), input.size());
            model_answer answer = {&arithmetics[row.arithmetic], away, ""};
            current = {&input, &in, &answer.dialogue, away};
            row.main();
            current = {nullptr, nullptr, nullptr, false};
            answers.push_back(answer);
        }
    }
    return answers;
}

} // namespace conferir

namespace console {
inline namespace model {

void say(const char *text) { *conferir::current.out += text; }

void pause() {}

// Each conversion as the frame reads it, one at a time; a double's value
// is the double nearest to the characters the frame's read of a float
// took (what C's %lf and Python's float() give). A conversion that fails
// ends the read, as in the frame.
void read_into_model(const char *format, void *const *targets, const char *kinds)
{
    input &in = *conferir::current.in;
    for (const char *p = format; *p != '\0';) {
        std::size_t before = in.taken();
        if (*p != '%') {
            const char literal[2] = {*p++, '\0'};
            read_from(in, literal, nullptr);
            if (in.taken() == before)
                return;
            continue;
        }
        const char conversion[3] = {'%', p[1], '\0'};
        p += 2;
        // A float that no read gives: still there, the conversion failed.
        const auto unread = std::bit_cast<float>(0x7fa5a5a5u);
        float as_float = unread;
        void *const target[1] = {&as_float};
        read_from(in, conversion, target);
        if (std::bit_cast<std::uint32_t>(as_float) == std::bit_cast<std::uint32_t>(unread))
            return;
        conferir::string typed = conferir::current.text->substr(before, in.taken() - before);
        if (*kinds == 'f')
            *static_cast<float *>(*targets) = as_float;
        else if (*kinds == 'l')
            *static_cast<double *>(*targets) = std::strtod(typed.c_str(), nullptr);
        else
            *static_cast<long double *>(*targets) = std::strtold(typed.c_str(), nullptr);
        ++targets;
        ++kinds;
    }
}

// A result line: its text, each conversion written as a C library's
// printf writes it (%d a whole number, %W.Pf a real one).
void print_line(const char *format, const long double *args, int count)
{
    conferir::string &out = *conferir::current.out;
    int used = 0;
    for (const char *p = format; *p != '\0'; ++p) {
        if (*p != '%' || used == count) {
            out += *p;
            continue;
        }
        conferir::string written_as = "%";
        while (*++p != '\0' && *p != 'd' && *p != 'f')
            written_as += *p;
        written_as += *p;
        if (*p == 'd') {
            char text[32];
            std::snprintf(text, sizeof text, "%d", static_cast<int>(args[used++]));
            out += text;
        } else {
            out += conferir::fixed(written_as, args[used++]);
        }
    }
}

} // namespace model
} // namespace console
