/* A student's solution of the netpay exercise, in plain C, as the tests of
 * conferir run it, in the type its first argument names:
 *   long double  the exercise's extended precision, each result stored in
 *                a float (right where the compiler's long double is the
 *                x87's, as on x86 with GCC);
 *   float        float variables, each step rounded to float;
 *   double       double variables, read with %lf. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void answer(double grat, double imp, double salreceber)
{
    printf("Valor da gratificacao => %7.2f\n", grat);
    printf("Valor do imposto => %7.2f\n", imp);
    printf("Salario a receber => %7.2f\n", salreceber);
}

int main(int argc, char **argv)
{
    const char *type = argc > 1 ? argv[1] : "long double";

    printf("Informe o salario base \n");
    if (strcmp(type, "double") == 0) {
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
#ifdef _WIN32
    system("pause");
#else
    printf("Pressione qualquer tecla para continuar . . . ");
    getchar();
#endif
    return 0;
}
