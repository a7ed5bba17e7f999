/* A student's solution of the gradeavg exercise, in plain C with double
 * variables, as the tests of conferir run it: right in double's
 * arithmetic, on every case the exercise asks and on its magnitudes. */
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    double nota1 = 0, nota2 = 0, nota3 = 0, media;

    printf("Informe 3 notas \n");
    if (scanf("%lf%lf%lf", &nota1, &nota2, &nota3) != 3)
        return 1;
    media = (nota1 + nota2 + nota3) / 3;
    printf("A media eh %3.2f\n", media);
#ifdef _WIN32
    system("pause");
#endif
    return 0;
}
