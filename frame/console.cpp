#include "console.h"

#include <cmath>
#include <cstdlib>
#ifndef __wasi__
#include <csignal> // WASI has no signals
#endif

#include "terminal.h"

namespace console {

namespace {

// A write that fails must not end the program: neither a reader that has
// gone away (`weekday | head -c 3`, SIGPIPE) nor a file-size limit on the
// output (`ulimit -f 0`, SIGXFSZ). The write fails quietly and the run
// still ends with status 0. Set before main, since this file is part of
// every program.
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

#ifndef _WIN32
const char pause_prompt[] = "Pressione qualquer tecla para continuar . . . ";
#endif

} // namespace

void say(const char *text)
{
    std::printf("%s", text);
    std::fflush(stdout);
}

double shown(float v)
{
    return std::isnan(v) ? std::fabs(double(v)) : double(v);
}

void pause()
{
    std::fflush(stdout);
#ifdef _WIN32
    terminal::wait_for_quiet_keyboard();
    int status = std::system("pause");
    static_cast<void>(status);
#else
    terminal::wait_for_key(pause_prompt);
    say("\n");
#endif
}

} // namespace console
