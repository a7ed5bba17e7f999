// Says which arithmetic evaluates the formulas in this build, and fails when
// it is not the one named on the command line (the one this target must use).
//
//     arithmetic_check x87|software
#include "ext.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    std::printf("the formulas are evaluated by the %s arithmetic\n", console::arithmetic_name);
    if (argc != 2) {
        std::fprintf(stderr, "usage: arithmetic_check x87|software\n");
        return 2;
    }
    if (std::strcmp(argv[1], console::arithmetic_name) != 0) {
        std::printf("but this target must use the %s arithmetic\n", argv[1]);
        return 1;
    }
    return 0;
}
