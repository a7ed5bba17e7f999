// digitswap: writes the units digit of a number and then the number divided
// by ten, so that a two-digit number comes out with its digits swapped.
#include "console.h"

int main()
{
    int num, a, b;

    console::say("Informe um numero\n");
    console::read("%d", num);

    a = num / 10; // truncated toward zero: -45 gives -4
    b = num % 10; // with the sign of num: -45 gives -5

    console::print("%d%d\n", b, a);
    console::pause();
    return 0;
}
