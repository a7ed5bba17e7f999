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
#include "judge.h"
#include "model.h"
#include "report.h"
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
    "                virgulas, nada, numeros que nenhum usuario digita),\n"
    "                contadas a parte\n"
    "  --exato       so conta como certo o que for igual byte a byte\n"
    "  --tempo S     quantos segundos cada caso pode levar (5)\n"
    "  --cada        cada argumento depois do NOME e uma solucao (um programa,\n"
    "                um arquivo .py ou .js, ou um comando com as palavras\n"
    "                separadas por espacos): uma linha para cada, passa ou nao\n"
    "  --tabela      com --cada, uma tabela separada por tabulacoes, para uma\n"
    "                planilha\n"
    "  --help        esta ajuda\n"
    "\n"
    "Uma solucao so e reprovada por um numero errado, uma palavra errada ou que\n"
    "falta, uma linha que falta ou um fim ruim; espacos, outra aritmetica (float,\n"
    "double) e o arredondamento do meio sao ditos e aceitos, a menos de --exato.\n"
    "Sai com 0 quando todas as solucoes passam, 1 quando nao, 2 quando o NOME ou\n"
    "o COMANDO nao servem.\n";

struct options {
    std::uint64_t seed = 0;
    bool seeded = false;
    std::size_t count = 20;
    bool with_odd = false;
    bool exact = false;
    double seconds = 5;
    bool each = false;
    bool table = false;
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
    value = 0;
    for (char digit : text)
        value = value * 10 + static_cast<unsigned>(digit - '0');
    return true;
}

bool ends_with(const string &text, const char *end)
{
    string tail = end;
    return text.size() >= tail.size() && text.same(text.size() - tail.size(), tail);
}

// The interpreter a script is run by, as its name's ending says; "" for
// any other file.
string interpreter_of(const string &file)
{
#ifdef _WIN32
    const char *python = "python";
#else
    const char *python = "python3";
#endif
    if (ends_with(file, ".py"))
        return python;
    if (ends_with(file, ".js"))
        return "node";
    return "";
}

// Where a source file is given in place of a program: how to build or run
// it, in a sentence; "" for anything else.
string source_hint(const string &file)
{
    string base = file.substr(file.rfind('/') == string::npos ? 0 : file.rfind('/') + 1);
    std::size_t dot = base.rfind('.');
    string stem = dot == string::npos ? base : base.substr(0, dot);
#ifdef _WIN32
    string program = stem + ".exe", run_it = program;
#else
    string program = stem, run_it = "./" + stem;
#endif
    if (ends_with(file, ".c"))
        return file + " e o codigo-fonte em C: compile com  gcc " + file + " -o " + program +
               "  e confira  " + run_it;
    if (ends_with(file, ".cpp") || ends_with(file, ".cc"))
        return file + " e o codigo-fonte em C++: compile com  g++ " + file + " -o " + program +
               "  e confira  " + run_it;
    if (string interpreter = interpreter_of(file); !interpreter.empty())
        return file + " e um programa que se roda com " + interpreter + ": confira  " + interpreter + " " +
               file;
    return "";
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
            } else if (option == "--tabela") {
                o.table = true;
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
        const string &given = args[at];
        if (string interpreter = interpreter_of(given); !interpreter.empty()) {
            words.push_back(interpreter); // a script, run by its language's interpreter
            words.push_back(given);
        } else if (exists(given)) {
            words.push_back(given); // a program, whatever its name holds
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

// How a solution came out: every case right, not, or it could not be run;
// with the counts, and its first case that is not right.
struct checked {
    enum class how { passed, failed, not_run } is = how::passed;
    tally asked, odd, far;
    std::size_t first_failing = 0; // its number, 0 for none
    string why;                    // why it could not be run
};

// A case not right, to be shown in full.
struct to_show {
    std::size_t number;
    const check_case *c;
    judged j;
};


// Shows the cases not right, the worst first (a stable order among equals),
// at most shown_at_most; says how many more there are.
void show_cases(list<to_show> &cases)
{
    for (std::size_t i = 1; i < cases.size(); ++i)
        for (std::size_t k = i; k > 0 && cases[k - 1].j.is < cases[k].j.is; --k) {
            to_show kept = cases[k];
            cases[k] = cases[k - 1];
            cases[k - 1] = kept;
        }
    std::size_t shown_count = 0;
    for (const to_show &each : cases) {
        if (shown_count++ == shown_at_most)
            break;
        std::printf("\ncaso %zu%s: %s\n  entrada: %s\n%s", each.number,
                    each.c->odd || each.c->far ? " (--todos)" : each.c->drawn ? " (sorteado)" : "",
                    each.j.what.c_str(), quoted(each.c->typed).c_str(), each.j.lines.c_str());
    }
    if (cases.size() > shown_at_most)
        std::printf("\n(e mais %zu casos que nao estao certos, nao mostrados)\n",
                    cases.size() - shown_at_most);
}

// The same numbers typed in another layout: each on a line of its own
// (by_lines), or all on one line; "" where that is what was typed, or
// where the text holds more than numbers and blanks (a date's slashes).
string laid_out(const string &typed, bool by_lines)
{
    if (typed.empty() || typed.back() != '\n' ||
        typed.find_first_not_of("0123456789+-.eE \t\r\n") != string::npos)
        return "";
    string text;
    for (std::size_t i = 0; i < typed.size();) {
        if (typed[i] != ' ' && typed[i] != '\t' && typed[i] != '\r' && typed[i] != '\n') {
            text += typed[i++];
            continue;
        }
        while (i < typed.size() && (typed[i] == ' ' || typed[i] == '\t' || typed[i] == '\r' || typed[i] == '\n'))
            ++i;
        if (!text.empty())
            text += i == typed.size() || by_lines ? '\n' : ' ';
    }
    return text == typed ? "" : text;
}

// A case that fails, tried again with its numbers in another layout: a
// solution right there reads the numbers as one layout has them, which the
// console does not hold it to (the user types them as he likes). Its
// verdict is then layout, else not.
judged in_another_layout(const options &o, const list<string> &solution, const check_case &c,
                         const answers &ours, const string &pause, const char *prompts, std::size_t reads,
                         tally &t)
{
    for (bool by_lines : {false, true}) {
        string typed = laid_out(c.typed, by_lines);
        if (typed.empty())
            continue;
        // The exercise's program answers the same whatever the layout: else
        // the layout is not for a user to choose, and no excuse.
        outcome program = run({ours.program}, typed, own_seconds);
        if (!(program.out == ours.ours.out) || program.status != 0)
            continue;
        const dialogue_facts facts = {ours.dialogue, reads};
        outcome theirs = run(solution, typed, o.seconds, &facts);
        tally scratch;
        judged j = judge(theirs, ours, pause, prompts, scratch);
        if (j.is == result::right || j.is == result::spacing || j.is == result::arithmetic ||
            j.is == result::rounding || j.is == result::right_status) {
            ++*(by_lines ? &t.read_by_lines : &t.read_one_line);
            return {result::layout,
                    by_lines ? "certo so com um numero por linha: " + quoted(typed)
                             : "certo so com os numeros numa linha so: " + quoted(typed),
                    "", 0};
        }
    }
    return {};
}

// Checks one solution on every case; with details, says each case that is
// not right and the notes, else nothing.
checked check(const options &o, const list<string> &solution, const list<check_case> &cases,
              const list<answers> &expected, const string &pause, const char *prompts, std::size_t reads,
              bool details)
{
    checked result;
    // A source file is no program: what builds or runs it is said instead.
    if (string hint = source_hint(solution[0]); !hint.empty()) {
        result.is = checked::how::not_run;
        result.why = hint;
        return result;
    }
    list<to_show> asked_shown, odd_shown;
    std::size_t number = 0, hung_in_a_row = 0;
    bool gave_up = false;
    for (const check_case &c : cases) {
        ++number;
        tally &t = c.odd ? result.odd : c.far ? result.far : result.asked;
        if (hung_in_a_row == give_up_after) {
            gave_up = true;
            t.count(result::not_run);
            continue;
        }
        const dialogue_facts facts = {expected[number - 1].dialogue, reads};
        outcome theirs = run(solution, c.typed, o.seconds, &facts);
        // A solution that ran before and now cannot be started met a
        // passing want of the system's (seen under Wine on a loaded
        // machine): tried once more.
        if (theirs.ended == outcome::how::not_run && number > 1)
            theirs = run(solution, c.typed, o.seconds, &facts);
        if (theirs.ended == outcome::how::not_run) {
            result.is = checked::how::not_run;
            result.why = theirs.why;
            return result;
        }
        judged j = judge(theirs, expected[number - 1], pause, prompts, t);
        if ((j.is == result::text || j.is >= result::wrong) && !c.odd && !c.far && theirs.late_prompt == 0)
            if (judged other = in_another_layout(o, solution, c, expected[number - 1], pause, prompts, reads, t);
                other.is == result::layout)
                j = other;
        t.count(j.is);
        if (j.is == result::arithmetic)
            t.shared &= j.in;
        hung_in_a_row = j.is == result::timed_out ? hung_in_a_row + 1 : 0;
        bool counts = (!c.odd && !c.far) || o.exact;
        bool fails = j.is >= result::text ||
                     (o.exact && j.is != result::right);
        if (fails && counts && result.first_failing == 0)
            result.first_failing = number;
        if (j.is != result::right)
            (c.odd || c.far ? odd_shown : asked_shown).push_back({number, &c, j});
    }
    bool passed = result.asked.all_right(o.exact) &&
                  (!o.exact || (result.odd.all_right(true) && result.far.all_right(true)));
    // The arithmetic the solution's numbers are of: the first that every
    // such case of it shares (a case may be of several), each case then
    // named by it.
    const list<model_answer> &others = expected.empty() ? list<model_answer>() : expected[0].others;
    for (tally *t : {&result.asked, &result.odd, &result.far}) {
        if (t->arithmetic == 0)
            continue;
        for (std::size_t i = 0; i < others.size() && t->in == nullptr; ++i)
            if (t->shared & (1u << i))
                t->in = others[i].in;
        const list<to_show> &shown_here = t == &result.asked ? asked_shown : odd_shown;
        if (t->in == nullptr) // no one arithmetic for all: the first case's
            for (std::size_t i = 0; i < others.size() && t->in == nullptr; ++i)
                for (const to_show &each : shown_here)
                    if (each.j.is == result::arithmetic && (each.j.in & (1u << i)))
                        t->in = others[i].in;
    }
    for (list<to_show> *shown_list : {&asked_shown, &odd_shown})
        for (to_show &each : *shown_list)
            if (each.j.is == result::arithmetic) {
                const tally &t = each.c->odd ? result.odd : each.c->far ? result.far : result.asked;
                each.j.what = string("certo, calculado em ") + t.in->name;
            }
    result.is = passed ? checked::how::passed : checked::how::failed;
    if (!details)
        return result;
    show_cases(asked_shown);
    show_cases(odd_shown);
    if (gave_up)
        std::printf("\n%zu casos seguidos nao terminaram a tempo: os outros nao foram rodados.\n",
                    give_up_after);
    const tally &a = result.asked, &d = result.odd, &f = result.far;
    if (a.arithmetic + d.arithmetic + f.arithmetic > 0) {
        const arithmetic *in = a.in != nullptr ? a.in : f.in != nullptr ? f.in : d.in;
        std::printf("\nNota: seus numeros sao os do exercicio calculado com %s;\n%s", in->explained,
                    asked_arithmetic);
    }
    if (a.rounding + d.rounding + f.rounding > 0)
        std::fputs(rounding_note, stdout);
    if (a.read_one_line > 0)
        std::fputs(one_line_note, stdout);
    if (a.read_by_lines > 0)
        std::fputs(by_lines_note, stdout);
    if (a.text + d.text + f.text > 0)
        std::fputs(text_note, stdout);
    if (a.terminal_codes + d.terminal_codes + f.terminal_codes > 0)
        std::fputs(terminal_codes_note, stdout);
    std::printf("\n%s\n", summary_of(a).c_str());
    if (o.with_odd) {
        std::printf("alem do que um usuario digita (--todos): %s\n", summary_of(f).c_str());
        std::printf("fora do que o exercicio pede (--todos): %s\n", summary_of(d).c_str());
    }
    say_pause(a, pause);
    return result;
}

int main(int argc, char **argv)
{
#ifdef _WIN32
    // conferir started by itself to type a key on a solution's console.
    if (argc == 3 && string(argv[1]) == typist_option)
        return type_a_key(static_cast<unsigned long>(number_of(argv[2])));
#endif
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
    for (const auto &solution : o.solutions) {
        if (string hint = source_hint(solution[0]); !hint.empty() && !o.each)
            misused(hint);
        if (string why = cannot_start(solution[0]); !why.empty() && !o.each)
            misused(why);
    }
    if (!o.seeded)
        o.seed = static_cast<std::uint64_t>(std::time(nullptr));
    random_numbers random(o.seed);
    list<check_case> cases = cases_of(*row, o.with_odd, o.count, random);
    const string pause = pause_text();
    bool details = !o.each && !o.table;
    if (o.table)
        ; // the table alone, as a spreadsheet opens it
    else if (details)
        std::printf("conferir %s com %s: %zu casos, semente %llu (repita com --semente %llu)\n",
                    row->name, command_text(o.solutions[0]).c_str(), cases.size(),
                    static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(o.seed));
    else
        std::printf("conferir %s: %zu casos, semente %llu\n", row->name, cases.size(),
                    static_cast<unsigned long long>(o.seed));
    // The program's own answers, once for every solution, and the same
    // exercise's in the other arithmetics, as the program writes here.
    list<answers> expected;
    for (const check_case &c : cases) {
        answers each;
        each.program = program;
        each.ours = run({program}, c.typed, own_seconds);
        const outcome &ours = each.ours;
        if (ours.ended != outcome::how::ended || ours.status != 0) {
            std::fprintf(stderr, "conferir: o programa do exercicio falhou no caso %s (%s)\n",
                         quoted(c.typed).c_str(), program.c_str());
            return 2;
        }
        for (char ch : trimmed(ours.out.substr(0, ours.out.size() - std::min(pause.size(), ours.out.size()))))
            each.dialogue += !(ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n');
        each.others = model_answers(row->name, c.typed);
        for (const model_answer &other : each.others) {
            string written = as_the_program_writes(other.dialogue) + pause;
            // The exercise's own arithmetic, built again, must answer as
            // the program does: else conferir itself is wrong here.
            if (other.in->exercise && !other.ties_away && !(written == ours.out)) {
                std::fprintf(stderr, "conferir: o calculo do exercicio dentro do conferir difere do "
                                     "programa no caso %s\n", quoted(c.typed).c_str());
                return 2;
            }
            each.written.push_back(written);
        }
        expected.push_back(each);
    }
    // 0 when every solution passed; 1 when one did not; 2 when one could
    // not be run at all (with --cada, after the others are checked).
    const string prompts = as_the_program_writes(row->prompts);
    int status = 0;
    std::size_t passed = 0;
    if (o.table)
        std::fputs(table_header, stdout);
    for (const auto &solution : o.solutions) {
        checked c = check(o, solution, cases, expected, pause, prompts.c_str(), row->prompt_count, details);
        if (c.is == checked::how::not_run && details)
            misused(c.why);
        status = std::max(status, c.is == checked::how::passed ? 0 : c.is == checked::how::failed ? 1 : 2);
        passed += c.is == checked::how::passed;
        string who = command_text(solution);
        if (o.table)
            say_row(who, c.is == checked::how::passed ? "passa" : c.is == checked::how::failed ? "nao passa" : "nao roda",
                    c.asked, c.first_failing);
        else if (!details && c.is == checked::how::not_run)
            std::printf("%-9s  %s: %s\n", "nao roda", who.c_str(), c.why.c_str());
        else if (!details)
            std::printf("%-9s  %s: %s\n", c.is == checked::how::passed ? "passa" : "nao passa", who.c_str(),
                        summary_of(c.asked).c_str());
    }
    if (!details && !o.table)
        std::printf("%zu de %zu solucoes passam\n", passed, o.solutions.size());
    return status;
}

} // namespace
} // namespace conferir

int main(int argc, char **argv) { return conferir::main(argc, argv); }
