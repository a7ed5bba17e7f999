// What the facade (console.h) defines itself; the rest of what a program
// calls is the layers below it: output.h, reading.h, pause.h.
#include "console.h"

#include <cmath>

namespace console {

double printf_arg(float v)
{
    return std::isnan(v) ? std::fabs(double(v)) : double(v);
}

} // namespace console
