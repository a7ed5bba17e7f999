/*
 * Wraps system calls for the foreground test, sleeping, output and signal masks, keeping no state
 * between calls.
 */
#include "tty.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace console::terminal {

bool in_foreground()
{
    pid_t foreground = tcgetpgrp(tty); // fails unless stdin is our controlling terminal
    return foreground != -1 && foreground == getpgrp();
}

void sleep_ms(int ms)
{
    timespec span = {};
    span.tv_sec = ms / 1000;
    // The remainder keeps this under one second: 1500 ms gives 1 s and 500000000 ns.
    span.tv_nsec = ms % 1000 * 1000 * 1000;
    nanosleep(&span, nullptr);
}

void write_text(const char *text)
{
    for (std::size_t left = std::strlen(text); left > 0;) {
        ssize_t n = ::write(STDOUT_FILENO, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        // Any other error drops the rest of the text silently.
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void change_blocked(int how, int sig, sigset_t *before)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(how, &set, before);
}

bool pending(int sig)
{
    sigset_t now;
    sigpending(&now);
    // Comparing with 1 turns sigismember's -1 for an invalid signal number into false.
    return sigismember(&now, sig) == 1;
}

} // namespace console::terminal
