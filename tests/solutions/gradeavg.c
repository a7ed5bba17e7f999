/* A student's solution of the gradeavg exercise, in plain C with double
 * variables, as the tests of conferir run it: right in double's
 * arithmetic, on every case the exercise asks and on its magnitudes; with
 * the argument "oneline", reading its grades from one line (fgets), as
 * if the user always typed them so; with "late", asking for them only
 * after reading them. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    double nota1 = 0, nota2 = 0, nota3 = 0, media;
    char line[200] = "";

    int late = argc > 1 && strcmp(argv[1], "late") == 0;
    if (!late)
        printf("Informe 3 notas \n");
    if (argc > 1 && strcmp(argv[1], "oneline") == 0) {
        if (!fgets(line, sizeof line, stdin) || sscanf(line, "%lf%lf%lf", &nota1, &nota2, &nota3) != 3)
            return 1;
    } else if (scanf("%lf%lf%lf", &nota1, &nota2, &nota3) != 3) {
        return 1;
    }
    if (late)
        printf("Informe 3 notas \n");
    media = (nota1 + nota2 + nota3) / 3;
    printf("A media eh %3.2f\n", media);
#ifdef _WIN32
    system("pause");
#endif
    return 0;
}
