// conferir: checks a student's own solution of one of the exercises
// against the exercise's program, case by case: each case's input given
// to both, and what the solution writes compared, line by line, with what
// the program writes (verdict.h has the rules; docs/conferir.md and the
// manual page say them to the user).
//
//     conferir [OPCOES] NOME COMANDO [ARGUMENTOS...]
//     conferir [OPCOES] NOME --cada SOLUCAO...
//
// It says what it finds in Portuguese without accents, as the exercises
// write, so that every console shows it alike.
#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "cases.h"
#include "run.h"
#include "verdict.h"

namespace conferir {
namespace {

const char usage[] =
    "uso: conferir [OPCOES] NOME COMANDO [ARGUMENTOS...]\n"
    "     conferir [OPCOES] NOME --cada SOLUCAO...\n"
    "\n"
    "Confere a sua solucao de um exercicio com o programa do exercicio: roda\n"
    "o COMANDO uma vez para cada caso, com a entrada do caso, e compara o que\n"
    "ele escreve, linha por linha, com o que o programa NOME escreve.\n"
    "\n"
    "  --semente N   os casos sorteados de novo como da vez com essa semente\n"
    "  --casos N     quantos casos sortear (20)\n"
    "  --todos       tambem as entradas fora do que o exercicio pede (letras,\n"
    "                virgulas, numeros grandes demais, nada), contadas a parte\n"
    "  --exato       so conta como certo o que for igual byte a byte\n"
    "  --tempo S     quantos segundos cada caso pode levar (5)\n"
    "  --cada        cada argumento depois do NOME e uma solucao (um programa,\n"
    "                ou um comando com as palavras separadas por espacos)\n"
    "  --help        esta ajuda\n"
    "\n"
    "Sai com 0 quando todos os casos estao certos, 1 quando nao, 2 quando o\n"
    "NOME ou o COMANDO nao servem.\n";

struct options {
    std::uint64_t seed = 0;
    bool seeded = false;
    std::size_t count = 20;
    bool with_odd = false;
    bool exact = false;
    double seconds = 5;
    bool each = false;
    string name;
    list<list<string>> solutions;
};

[[noreturn]] void misused(const string &why)
{
    std::fprintf(stderr, "conferir: %s\n(conferir --help diz como usar)\n", why.c_str());
    std::exit(2);
}

// A whole number of digits alone, that fits in 64 bits.
bool whole_number(const string &text, std::uint64_t &value)
{
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// The options at argv[at], and after them: NOME, the command or the
// solutions (each, with --cada, a program or a command whose words are
// split at spaces, never by a shell).
options read_command_line(const list<string> &args)
{
    options o;
    std::size_t at = 1;
    const std::size_t argc = args.size();
    auto read_options = [&] {
        for (; at < argc && args[at].same(0, "--"); ++at) {
            const string &option = args[at];
            auto value = [&]() -> const string & {
                if (at + 1 >= argc)
                    misused(option + " pede um valor");
                return args[++at];
            };
            std::uint64_t number;
            if (option == "--help") {
                std::fputs(usage, stdout);
                std::exit(0);
            } else if (option == "--") {
                ++at;
                return;
            } else if (option == "--todos") {
                o.with_odd = true;
            } else if (option == "--exato") {
                o.exact = true;
            } else if (option == "--cada") {
                o.each = true;
            } else if (option == "--semente" && whole_number(value(), number)) {
                o.seed = number;
                o.seeded = true;
            } else if (option == "--casos" && whole_number(value(), number)) {
                o.count = static_cast<std::size_t>(number);
            } else if (option == "--tempo" && whole_number(value(), number) && number > 0) {
                o.seconds = double(number);
            } else {
                misused("opcao desconhecida, ou sem o seu valor: " + option);
            }
        }
    };
    read_options();
    if (at >= argc)
        misused("falta o NOME do exercicio");
    o.name = args[at++];
    read_options();
    if (at >= argc)
        misused(o.each ? "falta ao menos uma SOLUCAO" : "falta o COMANDO da sua solucao");
    if (!o.each) {
        o.solutions.push_back(list<string>(args.begin() + static_cast<std::ptrdiff_t>(at), args.end()));
        return o;
    }
    for (; at < argc; ++at) {
        list<string> words;
        if (exists(args[at])) {
            words.push_back(args[at]); // a program, whatever its name holds
        } else {
            const string &rest = args[at];
            for (std::size_t from = 0; from < rest.size();) {
                std::size_t space = rest.find(' ', from);
                if (space != from)
                    words.push_back(rest.substr(from, space - from));
                if (space == string::npos)
                    break;
                from = space + 1;
            }
        }
        if (words.empty())
            misused("uma SOLUCAO vazia");
        o.solutions.push_back(words);
    }
    return o;
}

// ---- One case --------------------------------------------------------------

enum class result { right, spacing, rounding, wrong, timed_out, crashed, status, too_much, not_run };

struct tally {
    std::size_t total = 0, right = 0, spacing = 0, rounding = 0, wrong = 0, timed_out = 0,
                crashed = 0, status = 0, too_much = 0, not_run = 0;
    std::size_t pause_same = 0, pause_other = 0, pause_none = 0;

    void count(result r)
    {
        ++total;
        std::size_t *each[] = {&right,   &spacing, &rounding, &wrong,  &timed_out,
                               &crashed, &status,  &too_much, &not_run};
        ++*each[static_cast<int>(r)];
    }
    bool all_right(bool exact) const
    {
        return right + (exact ? 0 : spacing + rounding) == total;
    }
};

string quoted(const string &typed) { return "\"" + shown(typed) + "\""; }

// printf's format, checked as the C library that runs it reads it (MinGW's
// own where it stands in for Windows').
#ifdef __MINGW_PRINTF_FORMAT
string formatted(const char *format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
#else
string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
#endif
string formatted(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The signals a solution is seen to end by, named as a programmer knows
// them, in conferir's own words (not the C library's, which differ).
const struct {
    int number;
    const char *name;
} signal_names[] = {
#ifndef _WIN32
    {SIGSEGV, "SIGSEGV, acesso a memoria invalida"},
    {SIGBUS, "SIGBUS, acesso a memoria invalida"},
    {SIGFPE, "SIGFPE, erro aritmetico, como uma divisao por zero"},
    {SIGILL, "SIGILL, instrucao invalida"},
    {SIGABRT, "SIGABRT, abort()"},
    {SIGTRAP, "SIGTRAP"},
    {SIGKILL, "SIGKILL"},
    {SIGTERM, "SIGTERM"},
    {SIGPIPE, "SIGPIPE"},
#endif
    {0, nullptr},
};

string how_it_crashed(int status)
{
#ifdef _WIN32
    const char *what = status == int(0xC0000005u)   ? ", acesso a memoria invalida"
                       : status == int(0xC0000094u) ? ", divisao inteira por zero"
                       : status == int(0xC00000FDu) ? ", pilha esgotada"
                       : status == int(0xC000001Du) ? ", instrucao invalida"
                                                    : "";
    return formatted("excecao 0x%08X%s", static_cast<unsigned>(status), what);
#else
    for (const auto &s : signal_names)
        if (s.number == status && s.name != nullptr)
            return formatted("sinal %d, %s", status, s.name);
    return formatted("sinal %d", status);
#endif
}

// What one case of a solution is: its result, and where it is not right,
// what to show of it (the lines after the case's heading).
struct judged {
    result is = result::right;
    string what; // the heading's words
    string lines;
};

judged judge(const outcome &theirs, const outcome &ours, const string &pause, tally &t)
{
    switch (theirs.ended) {
    case outcome::how::timed_out:
        return {result::timed_out,
                !theirs.waiting_known ? "nao terminou a tempo (um laco sem fim? ainda esperava entrada?)"
                : theirs.waiting      ? "nao terminou a tempo: seu programa ainda esperava entrada?"
                                      : "nao terminou a tempo (um laco sem fim?)",
                ""};
    case outcome::how::too_much:
        return {result::too_much, "escreveu mais de 1 MB, e foi encerrado", ""};
    case outcome::how::signaled:
        return {result::crashed, "terminou com uma falha (" + how_it_crashed(theirs.status) + ")", ""};
    case outcome::how::ended:
    case outcome::how::not_run:
        break;
    }
    if (theirs.status != 0)
        return {result::status, formatted("terminou com o status %d, e nao 0", theirs.status), ""};
    compared found = compare(ours.out, pause, theirs.out);
    ++*(found.pause == pause_kind::same    ? &t.pause_same
        : found.pause == pause_kind::other ? &t.pause_other
                                           : &t.pause_none);
    const verdict &v = found.dialogue;
    if (v.is == verdict::kind::right)
        return {};
    judged j;
    j.is = v.is == verdict::kind::spacing    ? result::spacing
           : v.is == verdict::kind::rounding ? result::rounding
                                             : result::wrong;
    j.what = v.is == verdict::kind::spacing    ? "certo, a menos de espacos ou fins de linha"
             : v.is == verdict::kind::rounding ? "difere so no arredondamento"
             : theirs.out.empty()              ? "errado: nao escreveu nada"
                                               : "errado";
    if (theirs.out.empty())
        return j;
    j.lines = formatted("  linha %zu:\n", v.line);
    // In quotes, so that a space at a line's end shows; without the CR of
    // a CR LF that both lines end with, as every line does on Windows.
    string expected = v.expected, written = v.written;
    if (!expected.empty() && expected.back() == '\r' && !written.empty() && written.back() == '\r') {
        expected.pop_back();
        written.pop_back();
    }
    j.lines += "    esperado: " + (v.extra ? string("(nada)") : quoted(expected)) + "\n";
    j.lines += "    escrito:  " + (v.missing ? string("(nada: a linha falta)") : quoted(written)) + "\n";
    if (!v.missing && !v.extra)
        j.lines += string(15 + shown(written.substr(0, v.column - 1)).size(), ' ') +
                   formatted("^ coluna %zu\n", v.column);
    return j;
}

// ---- The summary -----------------------------------------------------------

void say_summary(const char *before, const tally &t)
{
    std::printf("%s%zu de %zu casos certos", before, t.right, t.total);
    // Each count, and what it counts said of one case and of more.
    const struct {
        std::size_t n;
        const char *one, *more;
    } parts[] = {
        {t.rounding, "difere so no arredondamento", "diferem so no arredondamento"},
        {t.spacing, "so nos espacos ou fins de linha", "so nos espacos ou fins de linha"},
        {t.wrong, "errado", "errados"},
        {t.timed_out, "nao terminou a tempo", "nao terminaram a tempo"},
        {t.crashed, "terminou com uma falha", "terminaram com uma falha"},
        {t.status, "terminou com status diferente de 0", "terminaram com status diferente de 0"},
        {t.too_much, "escreveu demais", "escreveram demais"},
        {t.not_run, "nao rodado", "nao rodados"},
    };
    for (const auto &p : parts)
        if (p.n > 0)
            std::printf("; %zu %s", p.n, p.n == 1 ? p.one : p.more);
    std::printf("\n");
}

// Whether the solution's pause wrote what the program's does (pause), in
// the cases whose dialogue was compared.
void say_pause(const tally &t, const string &pause)
{
    std::size_t compared = t.pause_same + t.pause_other + t.pause_none;
    if (compared == 0)
        return;
    if (t.pause_same == compared) {
        std::printf("pausa: escrita como o exercicio pede\n");
        return;
    }
    string asked = "(o exercicio pede \"" + shown(trimmed(pause)) + "\")";
    std::size_t n = t.pause_other > 0 ? t.pause_other : t.pause_none;
    std::printf("pausa: %s em %zu caso%s %s\n", t.pause_other > 0 ? "com outro texto" : "nenhum texto", n,
                n == 1 ? "" : "s", asked.c_str());
}

const char rounding_note[] =
    "\nNota: um numero que difere so na sua ultima casa vem de contas feitas em float ou\n"
    "double, ou de variaveis double: o exercicio pede variaveis float e cada conta em\n"
    "precisao estendida (long double), arredondada para float uma vez so, quando o\n"
    "resultado e guardado na variavel.\n";

string command_text(const list<string> &words)
{
    string text;
    for (const string &w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

// How many cases that are not right are shown in full, of those that the
// exercise asks and of the others: the first ones tell what is wrong, and
// the summary counts them all.
const std::size_t shown_at_most = 5;

// After this many cases in a row that did not end in time, the rest are
// not run: a solution that hangs hangs on every case, and would keep the
// user waiting the time limit on each.
const std::size_t give_up_after = 3;

// How a solution came out: every case right, not, or it could not be run.
enum class checked { passed, failed, not_run };

// Checks one solution on every case.
checked check(const options &o, const list<string> &solution,
              const list<check_case> &cases, const list<outcome> &expected,
              const string &pause, bool details)
{
    tally asked, odd;
    std::size_t number = 0, not_shown = 0, hung_in_a_row = 0;
    bool gave_up = false;
    for (const check_case &c : cases) {
        ++number;
        if (hung_in_a_row == give_up_after) {
            gave_up = true;
            (c.odd ? odd : asked).count(result::not_run);
            continue;
        }
        const outcome &ours = expected[number - 1];
        outcome theirs = run(solution, c.typed, o.seconds);
        if (theirs.ended == outcome::how::not_run && details)
            misused(theirs.why);
        if (theirs.ended == outcome::how::not_run) {
            std::printf("%s: %s\n", command_text(solution).c_str(), theirs.why.c_str());
            return checked::not_run;
        }
        tally &t = c.odd ? odd : asked;
        judged j = judge(theirs, ours, pause, t);
        t.count(j.is);
        hung_in_a_row = j.is == result::timed_out ? hung_in_a_row + 1 : 0;
        if (!details || j.is == result::right)
            continue;
        if (t.total - t.right > shown_at_most) {
            ++not_shown;
            continue;
        }
        std::printf("\ncaso %zu%s: %s\n  entrada: %s\n%s", number,
                    c.drawn ? " (sorteado)" : c.odd ? " (--todos)" : "",
                    j.what.c_str(), quoted(c.typed).c_str(), j.lines.c_str());
    }
    if (not_shown > 0)
        std::printf("\n(e mais %zu casos que nao estao certos, nao mostrados)\n", not_shown);
    if (gave_up && details)
        std::printf("\n%zu casos seguidos nao terminaram a tempo: os outros nao foram rodados.\n",
                    give_up_after);
    bool passed = asked.all_right(o.exact) && (!o.exact || odd.all_right(true));
    string who = details ? "" : command_text(solution) + ": ";
    if (details && asked.rounding + odd.rounding > 0)
        std::fputs(rounding_note, stdout);
    if (details)
        std::printf("\n");
    say_summary(who.c_str(), asked);
    if (o.with_odd)
        say_summary((who + "fora do que o exercicio pede (--todos): ").c_str(), odd);
    if (details)
        say_pause(asked, pause);
    return passed ? checked::passed : checked::failed;
}

int main(int argc, char **argv)
{
    options o = read_command_line(arguments(argc, argv));
    const program_row *row = find_program(o.name);
    if (row == nullptr) {
        string known;
        for (std::size_t i = 0; i < program_count; ++i)
            known += string(i == 0 ? "" : ", ") + programs[i].name;
        misused("nao ha exercicio chamado " + o.name + "; ha estes: " + known);
    }
    string program = program_path(own_folder(argv[0]), row->name);
    if (!exists(program))
        misused("o programa do exercicio nao esta aqui: " + program);
    for (const auto &solution : o.solutions)
        if (string why = cannot_start(solution[0]); !why.empty() && !o.each)
            misused(why);
    if (!o.seeded)
        o.seed = static_cast<std::uint64_t>(std::time(nullptr));
    random_numbers random(o.seed);
    list<check_case> cases = cases_of(*row, o.with_odd, o.count, random);
    const string pause = pause_text();
    bool details = !o.each;
    if (details)
        std::printf("conferir %s com %s: %zu casos, semente %llu (repita com --semente %llu)\n",
                    row->name, command_text(o.solutions[0]).c_str(), cases.size(),
                    static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(o.seed));
    else
        std::printf("conferir %s: %zu casos, semente %llu\n", row->name, cases.size(),
                    static_cast<unsigned long long>(o.seed));
    // The program's own answers, once for every solution.
    list<outcome> expected;
    for (const check_case &c : cases) {
        expected.push_back(run({program}, c.typed, own_seconds));
        const outcome &ours = expected.back();
        if (ours.ended != outcome::how::ended || ours.status != 0) {
            std::fprintf(stderr, "conferir: o programa do exercicio falhou no caso %s (%s)\n",
                         quoted(c.typed).c_str(), program.c_str());
            return 2;
        }
    }
    // 0 when every solution passed; 1 when one did not; 2 when one could
    // not be run at all (with --cada, after the others are checked).
    int status = 0;
    for (const auto &solution : o.solutions) {
        checked c = check(o, solution, cases, expected, pause, details);
        status = std::max(status, c == checked::passed ? 0 : c == checked::failed ? 1 : 2);
    }
    return status;
}

} // namespace
} // namespace conferir

int main(int argc, char **argv) { return conferir::main(argc, argv); }
