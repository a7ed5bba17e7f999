// The report's lines beside the cases (report.h).
#include "report.h"

#include <cstdio>

namespace conferir {

namespace {

// A field of the teacher's table: no tab or line end in it.
string field(const string &text)
{
    string kept;
    // Each of these characters becomes one space, so a CR LF leaves two. A tab kept here would
    // shift the row's later columns, and a line end would split the row in two.
    for (char c : text)
        kept += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
    return kept;
}

} // namespace

// Builds one line: the right cases out of the total, then each kind that occurred, joined by "; ".
// With total 10, right 7, rounding 1 and wrong 2 it gives "7 de 10 casos certos; 1 difere so no
// arredondamento; 2 errados".
string summary_of(const tally &t)
{
    string text = formatted("%zu de %zu casos certos", t.right, t.total);
    // The arithmetic entry below is built even when its count is 0, so a null t.in has to be
    // handled here.
    string in = t.in != nullptr ? string(t.in->name) : "";
    // Each count, and what it counts said of one case and of more.
    const struct {
        std::size_t n;
        string one, more;
    } parts[] = {
        {t.arithmetic, "certo em " + in, "certos em " + in},
        {t.rounding, "difere so no arredondamento", "diferem so no arredondamento"},
        {t.layout, "so na disposicao dos numeros em linhas", "so na disposicao dos numeros em linhas"},
        {t.right_status, "certo, mas com status diferente de 0", "certos, mas com status diferente de 0"},
        {t.spacing, "so nos espacos ou fins de linha", "so nos espacos ou fins de linha"},
        {t.text, "so no texto", "so no texto"},
        {t.late_prompt, "com a pergunta depois da leitura", "com a pergunta depois da leitura"},
        {t.wrong, "errado", "errados"},
        {t.status, "terminou com status diferente de 0", "terminaram com status diferente de 0"},
        {t.crashed, "terminou com uma falha", "terminaram com uma falha"},
        {t.too_much, "escreveu demais", "escreveram demais"},
        {t.timed_out, "nao terminou a tempo", "nao terminaram a tempo"},
        {t.not_run, "nao rodado", "nao rodados"},
    };
    // The order of parts is the order of the text. Only a count of exactly 1 takes the singular.
    for (const auto &p : parts)
        if (p.n > 0)
            text += "; " + decimal(static_cast<int>(p.n)) + " " + (p.n == 1 ? p.one : p.more);
    return text;
}

void say_pause(const tally &t, const string &pause)
{
    // This can be less than t.total: judge returns before counting a pause when a case timed out
    // or wrote too much.
    std::size_t compared = t.pause_same + t.pause_other + t.pause_none + t.pause_wait;
    if (compared == 0)
        return;
    if (t.pause_same == compared) {
        std::printf("pausa: escrita como o exercicio pede\n");
        return;
    }
    string asked = "(o exercicio pede \"" + shown(trimmed(pause)) + "\")";
    // The kind most cases have, of those that are not as asked.
    const char *kind = "com outro texto";
    // At least one of the three counts is above 0 here. Each test is a strict >, against the
    // largest so far, so a tie keeps the earlier kind: other 2, wait 2, none 1 stays "com outro
    // texto" with 2, while none 3 would win with 3. The smaller kinds go unmentioned.
    std::size_t n = t.pause_other;
    if (t.pause_wait > n) {
        kind = "uma espera sem texto, que o conferir encerrou";
        n = t.pause_wait;
    }
    if (t.pause_none > n) {
        kind = "nenhum texto";
        n = t.pause_none;
    }
    std::printf("pausa: %s em %zu caso%s %s\n", kind, n, n == 1 ? "" : "s", asked.c_str());
}

// What the exercise asks of its arithmetic, after a note that says which
// one the solution's numbers are of.
const char asked_arithmetic[] =
    "o exercicio pede variaveis float e cada conta em precisao estendida\n"
    "(long double), arredondada para float uma vez so, quando o resultado e\n"
    "guardado na variavel. A formula esta certa.\n";

// For example 0.125, exactly halfway, comes out as 0.13 where the exercise writes 0.12.
const char rounding_note[] =
    "\nNota: um valor exatamente no meio entre dois centavos foi escrito para longe\n"
    "de zero (como o printf antigo do Windows, msvcrt, escreve); o exercicio o\n"
    "escreve com o centavo par.\n";

const char one_line_note[] =
    "\nNota: seu programa le os numeros de uma linha so; no console eles podem vir em\n"
    "linhas separadas (com os mesmos numeros numa linha so, ele acerta).\n";

const char by_lines_note[] =
    "\nNota: seu programa le um numero por linha; no console eles podem vir na mesma\n"
    "linha, separados por espacos (com um numero por linha, ele acerta).\n";

// The quoted words are those summary_of prints for t.text; change both together.
const char text_note[] =
    "\nNota: nos casos \"so no texto\" os numeros estao certos: confira as palavras,\n"
    "letra por letra, com as do exercicio (sem acentos, como ele as escreve).\n";

const char terminal_codes_note[] =
    "\nNota: seu programa escreve codigos de terminal (limpa a tela, como\n"
    "system(\"clear\") ou system(\"cls\")); foram tirados antes de comparar. O\n"
    "exercicio nao limpa a tela.\n";


// A row has the same 18 fields as table_header, whatever the counts.
void say_row(const string &solution, const char *verdict, const tally &t, std::size_t first_failing)
{
    // Only the solution passes through field, so verdict must hold no tab or line end.
    std::printf("%s\t%s", field(solution).c_str(), verdict);
    // The counts go by position: a new kind of case needs its place here, in table_header, in
    // tally::count and in the result enum.
    for (std::size_t n : {t.total, t.right, t.spacing, t.arithmetic, t.rounding, t.layout, t.right_status,
                          t.text, t.late_prompt, t.wrong, t.status, t.crashed, t.too_much, t.timed_out,
                          t.not_run})
        std::printf("\t%zu", n);
    // 0 means that no case failed; the last column is then empty, but its tab is still written.
    std::printf("\t%s\n", first_failing == 0 ? "" : decimal(static_cast<int>(first_failing)).c_str());
}

// Its columns: the solution, its verdict, then each count in the order of
// the kinds of case (judge.h), then its first failing case.
const char table_header[] = "solucao\tveredito\tcasos\tcertos\tespacos\toutra_aritmetica\t"
                            "arredondamento\tdisposicao_das_linhas\tcerto_com_status\tso_texto\t"
                            "pergunta_depois\terrados\tstatus\tfalhas\tescreveu_demais\tsem_tempo\t"
                            "nao_rodados\tprimeiro_caso_errado\n";

} // namespace conferir
