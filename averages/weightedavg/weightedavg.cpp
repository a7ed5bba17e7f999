// weightedavg: the mean of three grades weighted by three weights. Weights
// that add up to zero give an infinity or a NaN, printed like any number.
#include "console.h"

using console::ext;

int main()
{
    float nota1, nota2, nota3, peso1, peso2, peso3, media;

    console::say("Informe as 3 notas \n");
    console::read("%f%f%f", nota1, nota2, nota3);
    console::say("Informe os 3 pesos \n");
    console::read("%f%f%f", peso1, peso2, peso3);

    media = to_float((ext(nota1) * ext(peso1) + ext(nota2) * ext(peso2) + ext(nota3) * ext(peso3)) /
                     (ext(peso1) + ext(peso2) + ext(peso3)));

    console::print("A media ponderada eh %3.2f\n", media);
    console::pause();
    return 0;
}
