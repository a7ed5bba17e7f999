// monthname: names the month for a month number from 1 to 12.
#include "console.h"

// The name of each month, January first.
static const char *const months[12] = {
    "Janeiro \n", "Fevereiro \n", "Marco \n",    "Abril \n",
    "Maio \n",    "Junho \n",     "Julho \n",    "Agosto \n",
    "Setembro \n", "Outubro \n",  "Novembro \n", "Dezembro \n",
};

int main()
{
    int mes;

    console::say("informe um numero de um mes qualquer \n");
    console::read("%d", mes);

    if (mes >= 1 && mes <= 12)
        console::say(months[mes - 1]);
    else
        console::say("Mes Invalido \n");

    console::pause();
    return 0;
}
