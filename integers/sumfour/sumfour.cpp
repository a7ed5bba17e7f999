// sumfour: adds four whole numbers.
#include "console.h"

int main()
{
    int n1, n2, n3, n4, soma;

    console::say("Informe 4 numeros inteiros ");
    console::read("%d%d%d%d", n1, n2, n3, n4);

    // The sum wraps modulo 2^32: added as unsigned, where wrapping is
    // defined, and taken back as the signed value of the low 32 bits.
    soma = static_cast<int>(unsigned(n1) + unsigned(n2) + unsigned(n3) + unsigned(n4));

    console::print("A soma eh %d\n", soma);
    console::pause();
    return 0;
}
