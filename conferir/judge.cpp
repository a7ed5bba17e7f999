// Judging one case (judge.h).
#include "judge.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>

namespace conferir {

namespace {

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

// The last of a solution's standard error: its last lines, at most this
// many bytes of them.
const std::size_t error_shown = 400;

string last_of_errors(const string &errors)
{
    string text = trimmed(errors);
    if (text.empty())
        return "";
    std::size_t from = text.size() > error_shown ? text.size() - error_shown : 0;
    if (from > 0)
        if (std::size_t line = text.find('\n', from); line != string::npos)
            from = line + 1;
    string shown_lines;
    for (std::size_t at = from; at < text.size();) {
        std::size_t end = text.find('\n', at);
        string each = text.substr(at, end == string::npos ? string::npos : end - at);
        if (!each.empty() && each.back() == '\r')
            each.pop_back();
        shown_lines += "    | " + shown(each) + "\n";
        if (end == string::npos)
            break;
        at = end + 1;
    }
    return string("  o que escreveu na saida de erros") + (from > 0 ? " (o fim)" : "") + ":\n" + shown_lines;
}

const char *hint_text(text_hint hint)
{
    switch (hint) {
    case text_hint::accents:
        return " (acentos? o exercicio escreve sem acentos)";
    case text_hint::capitals:
        return " (maiusculas e minusculas?)";
    case text_hint::punctuation:
        return " (pontuacao?)";
    case text_hint::missing_prompt:
        return " (falta uma pergunta ao usuario?)";
    case text_hint::none:
        break;
    }
    return "";
}

// The lines that show where a dialogue differs.
string where_it_differs(const verdict &v)
{
    string lines = formatted("  linha %zu:\n", v.line);
    // In quotes, so that a space at a line's end shows; without the CR of
    // a CR LF that both lines end with, as every line does on Windows.
    string expected = v.expected, written = v.written;
    if (!expected.empty() && expected.back() == '\r' && !written.empty() && written.back() == '\r') {
        expected.pop_back();
        written.pop_back();
    }
    lines += "    esperado: " + (v.extra ? string("(nada)") : quoted(expected)) + "\n";
    lines += "    escrito:  " + (v.missing ? string("(nada: a linha falta)") : quoted(written)) + "\n";
    if (!v.missing && !v.extra)
        lines += string(15 + shown(written.substr(0, v.column - 1)).size(), ' ') +
                 formatted("^ coluna %zu\n", v.column);
    return lines;
}

} // namespace

string quoted(const string &typed) { return "\"" + shown(typed) + "\""; }

// A dialogue as the exercise's program writes it on this system: on
// Windows each line end as CR LF, as a text stream writes it.
string as_the_program_writes(const string &dialogue)
{
#ifdef _WIN32
    string text;
    for (char c : dialogue)
        text += c == '\n' ? string("\r\n") : string(1, c);
    return text;
#else
    return dialogue;
#endif
}

string formatted(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

judged judge(const outcome &theirs, const answers &ours, const string &pause, const char *prompts,
             tally &t)
{
    switch (theirs.ended) {
    case outcome::how::timed_out:
        return {result::timed_out,
                !theirs.waiting_known ? "nao terminou a tempo (um laco sem fim? ainda esperava entrada?)"
                : theirs.sleeping     ? "nao terminou a tempo: seu programa estava parado num sleep?"
                : theirs.waiting      ? "nao terminou a tempo: seu programa ainda esperava entrada?"
                                      : "nao terminou a tempo (um laco sem fim?)",
                ""};
    case outcome::how::too_much:
        return {result::too_much, "escreveu mais de 1 MB, e foi encerrado",
                "  o comeco do que escreveu:\n    " + quoted(theirs.out.substr(0, 160)) + "\n"};
    case outcome::how::signaled:
    case outcome::how::ended:
    case outcome::how::not_run:
        break;
    }
    compared found = compare(ours.ours.out, pause, prompts, theirs.out);
    // Else the first other answer it is, and which others it is too.
    const model_answer *in = nullptr;
    unsigned matches = 0;
    if (found.dialogue.is != verdict::kind::right && found.dialogue.is != verdict::kind::spacing)
        for (std::size_t i = 0; i < ours.others.size(); ++i) {
            if (ours.written[i] == ours.ours.out)
                continue;
            compared other = compare(ours.written[i], pause, prompts, theirs.out);
            if (other.dialogue.is == verdict::kind::right || other.dialogue.is == verdict::kind::spacing) {
                if (in == nullptr) {
                    found = other;
                    in = &ours.others[i];
                }
                matches |= 1u << i;
            }
        }
    ++*(found.pause == pause_kind::same    ? &t.pause_same
        : found.pause == pause_kind::other ? &t.pause_other
        : theirs.waited_at_end             ? &t.pause_wait
                                           : &t.pause_none);
    if (found.terminal_codes)
        ++t.terminal_codes;
    const verdict &v = found.dialogue;
    const bool dialogue_right = v.is == verdict::kind::right || v.is == verdict::kind::spacing;
    judged j;
    if (theirs.ended == outcome::how::signaled || theirs.status != 0) {
        // However it ended, what it wrote against what was expected.
        // A right dialogue with another status is said, and accepted: a
        // teacher does not fail a `void main` for it. A crash is a crash.
        j.is = theirs.ended == outcome::how::signaled ? result::crashed
               : dialogue_right                       ? result::right_status
                                                      : result::status;
        string how = theirs.ended == outcome::how::signaled
                         ? "terminou com uma falha (" + how_it_crashed(theirs.status) + ")"
                         : formatted("terminou com o status %d, e nao 0", theirs.status);
        if (dialogue_right)
            j.what = theirs.ended == outcome::how::signaled
                         ? "a saida esta certa, mas o programa " + how
                         : formatted("a saida esta certa, mas main terminou com o status %d", theirs.status);
        else
            j.what = how;
        if (!dialogue_right && !theirs.out.empty())
            j.lines = where_it_differs(v);
        if (j.is != result::right_status)
            j.lines += last_of_errors(theirs.errors);
        return j;
    }
    // (A prompt missing altogether is a text that differs, said so.)
    if (theirs.late_prompt > 0 &&
        !(v.is == verdict::kind::text && found.hint == text_hint::missing_prompt)) {
        // At a console its user would type into a blank screen, or under
        // the answer to the read before.
        j.is = result::late_prompt;
        j.what = formatted("o programa espera a leitura %zu antes de escrever a sua pergunta: no "
                           "console, o usuario nao sabe o que digitar",
                           theirs.late_prompt);
        return j;
    }
    if (in != nullptr) {
        j.is = in->in->exercise && in->ties_away ? result::rounding : result::arithmetic;
        j.what = j.is == result::rounding
                     ? "difere so no arredondamento: o meio entre dois centavos para longe de zero"
                     : string("certo, calculado em ") + in->in->name +
                           (in->ties_away ? " (e o meio entre dois centavos para longe de zero)" : "");
        j.in = matches;
        return j;
    }
    if (v.is == verdict::kind::right)
        return {};
    j.is = v.is == verdict::kind::spacing ? result::spacing
           : v.is == verdict::kind::text  ? result::text
                                          : result::wrong;
    j.what = v.is == verdict::kind::spacing ? "certo, a menos de espacos ou fins de linha"
             : v.is == verdict::kind::text
                 ? string("os numeros estao certos; o texto difere") + hint_text(found.hint)
             : theirs.out.empty() ? "errado: nao escreveu nada"
                                  : "errado";
    if (theirs.out.empty())
        return j;
    j.lines = where_it_differs(v);
    return j;
}

} // namespace conferir
