/* The yardstick for the cost of a dialogue: the same dialogue as one of the
 * programs, written as a beginner's plain C program would be, with one
 * scanf per read and one printf per line, and a pause that prints its
 * prompt and, at a terminal, waits for a line. Built by the same toolchain
 * with the same flags as the programs.
 *
 *     bench_plain NAME      (NAME: weekday, monthname, ... fixedraise)
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static void pause_step(void)
{
    printf("Pressione qualquer tecla para continuar . . . ");
    /* The prompt ends without a newline, so a line-buffered terminal could hold it back; flushing
       shows it before getchar blocks. */
    fflush(stdout);
    if (isatty(0))
        getchar();
    printf("\n");
}

static const char *const month_names[12] = {
    "Janeiro \n", "Fevereiro \n", "Marco \n",    "Abril \n",   "Maio \n",     "Junho \n",
    "Julho \n",   "Agosto \n",    "Setembro \n", "Outubro \n", "Novembro \n", "Dezembro \n",
};

/* Starts at Saturday because the index is a remainder modulo 7 in which 0 falls on a Saturday of
   2008. */
static const char *const weekday_names[7] = {
    "o dia da semana e sabado \n",      "o dia da semana e domingo \n",
    "o dia da semana e segunda-feira \n", "o dia da semana e terca-feira \n",
    "o dia da semana e quarta-feira \n",  "o dia da semana e quinta-feira \n",
    "o dia da semana e sexta-feira \n",
};
/* February has 29 days because the one year handled, 2008, is a leap year. */
static const int last_day[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
/* Added to the day of the month, gives the index into weekday_names modulo 7. Each entry is the
   one before plus the length of the month before, modulo 7; 7 and 8 serve as well as 0 and 1. For
   1 January 2008, (1 + 2) % 7 = 3, terca-feira. */
static const int offset[12] = {2, 5, 6, 2, 4, 7, 2, 5, 8, 3, 6, 8};

static void weekday(void)
{
    /* Zeros stand for whatever scanf fails to fill, so input that breaks off before the year
       leaves ano at 0 and nothing but the pause is printed. */
    int dia = 0, mes = 0, ano = 0;
    printf("informe o dia, mes e ano \n");
    fflush(stdout);
    scanf("%d/%d/%d", &dia, &mes, &ano);
    if (ano == 2008 || ano == 8) {
        /* The month is tested first: the short circuit keeps last_day from being indexed with a
           mes outside 1 to 12. */
        if (mes < 1 || mes > 12 || dia < 1 || dia > last_day[mes - 1])
            printf("data invalida \n");
        else
            printf("%s", weekday_names[(dia + offset[mes - 1]) % 7]);
    }
}

static void monthname(void)
{
    /* Input that is no number leaves the 0, which falls to the invalid month text below. */
    int mes = 0;
    printf("informe um numero de um mes qualquer \n");
    fflush(stdout);
    scanf("%d", &mes);
    printf("%s", mes >= 1 && mes <= 12 ? month_names[mes - 1] : "Mes Invalido \n");
}

static void sumfour(void)
{
    int n1 = 0, n2 = 0, n3 = 0, n4 = 0;
    printf("Informe 4 numeros inteiros ");
    fflush(stdout);
    scanf("%d%d%d%d", &n1, &n2, &n3, &n4);
    /* Adding as unsigned makes an overflow wrap, where a signed one would be undefined: 2147483647
       + 1 comes out as -2147483648 with gcc. */
    printf("A soma eh %d\n", (int)((unsigned)n1 + (unsigned)n2 + (unsigned)n3 + (unsigned)n4));
}

static void digitswap(void)
{
    int num = 0;
    printf("Informe um numero\n");
    fflush(stdout);
    scanf("%d", &num);
    /* Only the last digit moves to the front: 42 gives 24 and 123 gives 312. A single digit gains
       a zero, 7 giving 70, and for a negative number both parts carry the sign, -42 giving -2-4. */
    printf("%d%d\n", num % 10, num / 10);
}

static void gradeavg(void)
{
    float nota1 = 0, nota2 = 0, nota3 = 0;
    printf("Informe 3 notas \n");
    fflush(stdout);
    scanf("%f%f%f", &nota1, &nota2, &nota3);
    /* Casting the first grade carries the whole sum in long double, so the mean is rounded to
       float just once. */
    float media = (float)(((long double)nota1 + nota2 + nota3) / 3);
    printf("A media eh %3.2f\n", (double)media);
}

static void weightedavg(void)
{
    float nota1 = 0, nota2 = 0, nota3 = 0, peso1 = 0, peso2 = 0, peso3 = 0;
    printf("Informe as 3 notas \n");
    fflush(stdout);
    scanf("%f%f%f", &nota1, &nota2, &nota3);
    printf("Informe os 3 pesos \n");
    fflush(stdout);
    scanf("%f%f%f", &peso1, &peso2, &peso3);
    /* Each product needs its own cast, since float times float would otherwise be worked out apart
       from the long double sum. */
    float media = (float)(((long double)nota1 * peso1 + (long double)nota2 * peso2 +
                           (long double)nota3 * peso3) /
                          ((long double)peso1 + peso2 + peso3));
    printf("A media ponderada eh %3.2f\n", (double)media);
}

static void taxcalc(void)
{
    float sal = 0;
    printf("Informe o salario base \n");
    fflush(stdout);
    scanf("%f", &sal);
    float imp = (float)((long double)sal * 10 / 100);
    /* Uses imp as already rounded to float, not the exact tenth. A salary of 1000 gives a tax of
       100 and 1000 + 50 - 100 = 950 to receive. */
    float salreceber = (float)((long double)sal + 50 - imp);
    printf("Valor do imposto => %7.2f\n", (double)imp);
    printf("Salario a receber => %7.2f\n", (double)salreceber);
}

static void netpay(void)
{
    float sal = 0;
    printf("Informe o salario base \n");
    fflush(stdout);
    scanf("%f", &sal);
    float grat = (float)((long double)sal * 5 / 100);
    float imp = (float)((long double)sal * 7 / 100);
    /* Both parts were rounded to float before they enter here. For 1000: 50 added, 70 taken off,
       980 to receive. */
    float salreceber = (float)((long double)sal + grat - imp);
    printf("Valor da gratificacao => %7.2f\n", (double)grat);
    printf("Valor do imposto => %7.2f\n", (double)imp);
    printf("Salario a receber => %7.2f\n", (double)salreceber);
}

static void raisepct(void)
{
    float sal = 0, perc = 0;
    printf("Informe o salario atual \n");
    fflush(stdout);
    scanf("%f", &sal);
    printf("Informe o percentual de aumento \n");
    fflush(stdout);
    scanf("%f", &perc);
    /* perc is a percentage, not a fraction: 1000 with 10 gives a raise of 100 and a new salary of
       1100. */
    float aumento = (float)((long double)sal * perc / 100);
    float novosal = (float)((long double)sal + aumento);
    printf("O valor do aumento eh %7.2f\n", (double)aumento);
    printf("O novo salario eh %7.2f\n", (double)novosal);
}

static void fixedraise(void)
{
    float sal = 0;
    printf("Informe o salario de 1 funcionario \n");
    fflush(stdout);
    scanf("%f", &sal);
    float aumento = (float)((long double)sal * 25 / 100);
    float novosal = (float)((long double)sal + aumento);
    printf("O valor do aumento eh %7.2f\n", (double)aumento);
    printf("O valor do novo salario eh %7.2f\n", (double)novosal);
}

/* Maps the command line's NAME to its dialogue; a new dialogue can be run only once it has a row
   here. */
static const struct {
    const char *name;
    void (*dialogue)(void);
} dialogues[] = {
    {"weekday", weekday}, {"monthname", monthname},     {"sumfour", sumfour},
    {"digitswap", digitswap}, {"gradeavg", gradeavg},   {"weightedavg", weightedavg},
    {"taxcalc", taxcalc}, {"netpay", netpay},           {"raisepct", raisepct},
    {"fixedraise", fixedraise},
};

int main(int argc, char **argv)
{
    /* The argc test sits in the loop condition, so a missing or extra argument skips the search
       and ends at the usage message with status 2, as an unknown name does. */
    for (size_t i = 0; argc == 2 && i < sizeof dialogues / sizeof dialogues[0]; ++i) {
        if (strcmp(argv[1], dialogues[i].name) == 0) {
            dialogues[i].dialogue();
            pause_step();
            return 0;
        }
    }
    fprintf(stderr, "usage: bench_plain NAME   (the name of a program whose dialogue it has)\n");
    return 2;
}
