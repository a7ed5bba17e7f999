// fixedraise: a raise of 25 percent, and the new salary.
#include "console.h"

using console::ext;

int main()
{
    float sal, aumento, novosal;

    console::say("Informe o salario de 1 funcionario \n");
    console::read("%f", sal);

    aumento = to_float(ext(sal) * 25 / 100);
    novosal = to_float(ext(sal) + ext(aumento));

    console::print("O valor do aumento eh %7.2f\n", aumento);
    console::print("O valor do novo salario eh %7.2f\n", novosal);
    console::pause();
    return 0;
}
