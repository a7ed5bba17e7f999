// gradeavg: the mean of three grades.
#include "console.h"

using console::ext;

int main()
{
    float nota1, nota2, nota3, media;

    console::say("Informe 3 notas \n");
    console::read("%f%f%f", nota1, nota2, nota3);

    // Sum and division are done on ext values; to_float is applied once, to the finished mean.
    media = to_float((ext(nota1) + ext(nota2) + ext(nota3)) / 3);

    console::print("A media eh %3.2f\n", media);
    console::pause();
    return 0;
}
