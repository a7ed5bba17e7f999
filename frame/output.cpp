// Writing to the console. A write that fails must not end the program:
// neither a reader that has gone away (`weekday | head -c 3`, SIGPIPE) nor
// a file-size limit on the output (`ulimit -f 0`, SIGXFSZ). The write
// fails quietly and the run still ends with status 0.
#include "output.h"

#include <cstdio>
#ifndef __wasi__
#include <csignal> // WASI has no signals
#endif

namespace console {

namespace {

// Set before main: this file is part of every program, since every
// program says something.
struct quiet_write_failures {
    quiet_write_failures()
    {
#ifdef SIGPIPE
        std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
        std::signal(SIGXFSZ, SIG_IGN);
#endif
    }
} const at_start;

} // namespace

void say(const char *text)
{
    std::printf("%s", text);
    std::fflush(stdout);
}

} // namespace console
