// weekday: names the day of the week of a date of 2008, typed as
// day/month/year. The year may be typed as 2008 or as 8 (08); a day or a
// month that does not exist gets "data invalida", any other year no answer.
#include "console.h"

// The months of 2008, January first: the last day of each, and the offset
// that turns a day of the month into its weekday code, (day + offset) % 7.
static const struct {
    int last_day;
    int offset;
} months[12] = {
    {31, 2}, {29, 5}, {31, 6}, {30, 2}, {31, 4}, {30, 7},
    {31, 2}, {31, 5}, {30, 8}, {31, 3}, {30, 6}, {31, 8},
};

// The answer for each weekday code; the codes count from Saturday.
static const char *const weekdays[7] = {
    "o dia da semana e sabado \n",
    "o dia da semana e domingo \n",
    "o dia da semana e segunda-feira \n",
    "o dia da semana e terca-feira \n",
    "o dia da semana e quarta-feira \n",
    "o dia da semana e quinta-feira \n",
    "o dia da semana e sexta-feira \n",
};

int main()
{
    int dia, mes, ano;
    float dia_semana;

    console::say("informe o dia, mes e ano \n");
    console::read("%d/%d/%d", dia, mes, ano);

    if (ano == 2008 || ano == 8) {
        if (mes < 1 || mes > 12 || dia < 1 || dia > months[mes - 1].last_day) {
            console::say("data invalida \n");
        } else {
            dia_semana = static_cast<float>((dia + months[mes - 1].offset) % 7);
            console::say(weekdays[static_cast<int>(dia_semana)]);
        }
    }

    console::pause();
    return 0;
}
