// raisepct: a raise of the percentage the user types, and the new salary.
#include "console.h"

using console::ext;

int main()
{
    float sal, perc, aumento, novosal;

    console::say("Informe o salario atual \n");
    console::read("%f", sal);
    console::say("Informe o percentual de aumento \n");
    console::read("%f", perc);

    aumento = to_float(ext(sal) * ext(perc) / 100);
    novosal = to_float(ext(sal) + ext(aumento));

    console::print("O valor do aumento eh %7.2f\n", aumento);
    console::print("O novo salario eh %7.2f\n", novosal);
    console::pause();
    return 0;
}
