// taxcalc: a 10 percent tax on a base salary, and the salary to be
// received: the base plus a fixed 50, minus the tax.
#include "console.h"

using console::ext;

int main()
{
    float sal, salreceber, imp;

    console::say("Informe o salario base \n");
    console::read("%f", sal);

    imp = to_float(ext(sal) * 10 / 100);
    salreceber = to_float(ext(sal) + 50 - ext(imp));

    console::print("Valor do imposto => %7.2f\n", imp);
    console::print("Salario a receber => %7.2f\n", salreceber);
    console::pause();
    return 0;
}
