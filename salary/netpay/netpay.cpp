// netpay: a 5 percent bonus and a 7 percent tax on a base salary, and the
// salary to be received: the base plus the bonus, minus the tax.
#include "console.h"

using console::ext;

int main()
{
    float sal, salreceber, grat, imp;

    console::say("Informe o salario base \n");
    console::read("%f", sal);

    grat = to_float(ext(sal) * 5 / 100);
    imp = to_float(ext(sal) * 7 / 100);
    salreceber = to_float(ext(sal) + ext(grat) - ext(imp));

    console::print("Valor da gratificacao => %7.2f\n", grat);
    console::print("Valor do imposto => %7.2f\n", imp);
    console::print("Salario a receber => %7.2f\n", salreceber);
    console::pause();
    return 0;
}
