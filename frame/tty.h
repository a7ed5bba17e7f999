// The program's own terminal on POSIX systems, and the few calls that
// every part of the pause shares: the terminal's modes and flags, the
// pause's own state, the signals and the wait for the key. Each is safe in
// a signal handler: it uses only calls that POSIX allows there.
#pragma once

#include <csignal>

#include <unistd.h>

namespace console::terminal {

inline constexpr int tty = STDIN_FILENO;

// Whether stdin is the controlling terminal and the program is in its
// foreground.
bool in_foreground();

// Sleeps for ms milliseconds, less where a signal comes.
void sleep_ms(int ms);

// Writes all of text to stdout, past the C library's buffer.
void write_text(const char *text);

// Blocks or unblocks one signal (how as for sigprocmask), the mask before
// into *before where given.
void change_blocked(int how, int sig, sigset_t *before = nullptr);

// Whether sig is pending (blocked, and come).
bool pending(int sig);

} // namespace console::terminal
