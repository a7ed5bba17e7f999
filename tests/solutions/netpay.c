/* A student's solution of the netpay exercise, in plain C, as the tests of
 * conferir run it, in the type its first argument names:
 *   long double  the exercise's extended precision, each result stored in
 *                a float (right where the compiler's long double is the
 *                x87's, as on x86 with GCC);
 *   float        float variables, each step rounded to float;
 *   double       double variables, read with %lf;
 *   longdouble   long double variables, read with %Lf;
 * and, where more arguments are given, with the faults or oddities they
 * name (each what a real solution does):
 *   floor        each amount cut to the cent below, not rounded
 *   accents      "gratificação", as Portuguese is written
 *   colon        "Valor do imposto: ", a colon for the arrow
 *   noprompt     no prompt before the read
 *   nowidth      the amounts without their width (%.2f)
 *   status13     right, but main returns 13
 *   clear        clears the screen first, with a terminal's codes
 *   crlfprompt   a CR LF after the prompt, as on Windows by hand
 *   sleep        a minute's sleep for its pause
 *   cents        the tax two cents too high
 *   onedigit     the amounts to one decimal place (%7.1f)
 *   sign         the tax written with its sign turned
 *   tab          a tab at the end of each amount's line
 *   english      the pause in English ("Press any key to continue . . . ")
 *   away         a halfway amount rounded away from zero, as msvcrt's
 *                printf does (glibc's goes to the even cent) */
#include <math.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char **ways;

static int is(const char *name)
{
    for (char **way = ways; *way != NULL; ++way)
        if (strcmp(*way, name) == 0)
            return 1;
    return 0;
}

/* value's third decimal is a 5 and nothing follows it: halfway between two
 * cents (a float's value is exact in a double, and so is 1000 times it
 * where it has three decimals). */
static int halfway(double value)
{
    double thousandths = value * 1000;
    return thousandths == floor(thousandths) && fmod(fabs(thousandths), 10) == 5;
}

static void amount(const char *label, double value)
{
    if (is("floor"))
        value = floor(value * 100) / 100;
    if (is("away") && halfway(value))
        value += value < 0 ? -0.0025 : 0.0025;
    printf(is("nowidth") ? "%s%.2f" : is("onedigit") ? "%s%7.1f" : "%s%7.2f", label, value);
    printf(is("tab") ? "\t\n" : "\n");
}

static void answer(double grat, double imp, double salreceber)
{
    amount(is("accents") ? "Valor da gratifica\xc3\xa7\xc3\xa3o => " : "Valor da gratificacao => ", grat);
    if (is("cents"))
        imp += 0.02;
    if (is("sign"))
        imp = -imp;
    amount(is("colon") ? "Valor do imposto: " : "Valor do imposto => ", imp);
    amount("Salario a receber => ", salreceber);
}

int main(int argc, char **argv)
{
    const char *type = argc > 1 ? argv[1] : "long double";
    ways = argv + (argc > 1 ? 2 : 1);

    if (is("clear"))
        printf("\x1b[H\x1b[2J");
    if (is("crlfprompt"))
        printf("Informe o salario base \r\n");
    else if (!is("noprompt"))
        printf("Informe o salario base \n");
    if (strcmp(type, "longdouble") == 0) {
        long double sal = 0, grat, imp, salreceber;
        if (scanf("%Lf", &sal) != 1)
            sal = 0;
        grat = sal * 5 / 100;
        imp = sal * 7 / 100;
        salreceber = sal + grat - imp;
        printf("Valor da gratificacao => %7.2Lf\n", grat);
        printf("Valor do imposto => %7.2Lf\n", imp);
        printf("Salario a receber => %7.2Lf\n", salreceber);
    } else if (strcmp(type, "double") == 0) {
        double sal = 0, grat, imp, salreceber;
        if (scanf("%lf", &sal) != 1)
            sal = 0;
        grat = sal * 5 / 100;
        imp = sal * 7 / 100;
        salreceber = sal + grat - imp;
        answer(grat, imp, salreceber);
    } else {
        float sal = 0, grat, imp, salreceber;
        if (scanf("%f", &sal) != 1)
            sal = 0;
        if (strcmp(type, "float") == 0) {
            volatile float five = 5, seven = 7, hundred = 100; /* each step rounded to float */
            grat = sal * five / hundred;
            imp = sal * seven / hundred;
            salreceber = sal + grat - imp;
        } else {
            grat = (float)((long double)sal * 5 / 100);
            imp = (float)((long double)sal * 7 / 100);
            salreceber = (float)((long double)sal + grat - imp);
        }
        answer(grat, imp, salreceber);
    }
    if (is("sleep")) {
        fflush(stdout);
#ifdef _WIN32
        Sleep(60 * 1000);
#else
        sleep(60);
#endif
        return 0;
    }
#ifdef _WIN32
    if (!is("english"))
        system("pause");
    else
#endif
    {
        printf(is("english") ? "Press any key to continue . . . " : "Pressione qualquer tecla para continuar . . . ");
        getchar();
    }
    return is("status13") ? 13 : 0;
}
