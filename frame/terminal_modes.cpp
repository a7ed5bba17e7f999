#include "terminal_modes.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>

#include "quiet_keyboard.h"
#include "signals.h"

namespace console::terminal {

held_terminal held;

bool in_foreground()
{
    pid_t foreground = tcgetpgrp(tty); // fails unless stdin is our controlling terminal
    return foreground != -1 && foreground == getpgrp();
}

namespace {

// Single-key mode: no line editing, no echo, no flow control and no other
// key with a meaning of its own but Ctrl+C, Ctrl+\ and Ctrl+Z, which still
// interrupt, quit and suspend. read() returns each key as it comes; while
// the keyboard is to be quiet, what comes within quiet_ms, or nothing once
// quiet_ms has passed without a byte (VTIME counts tenths of a second).
// What was typed before is dropped first, then the modes set: a key typed
// once the modes are set, the moment a terminal (or a person watching it)
// can tell the pause waits, is never dropped with it.
void set_single_keys(bool drop_typed)
{
    termios &one_key = held.single_keys;
    one_key = held.modes_before;
    one_key.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    one_key.c_iflag &= ~tcflag_t(IXON);
    one_key.c_cc[VMIN] = held.quiet ? 0 : 1;
    one_key.c_cc[VTIME] = held.quiet ? quiet_ms / 100 : 0;
    if (drop_typed)
        tcflush(tty, TCIFLUSH);
    tcsetattr(tty, TCSANOW, &one_key);
}

void write_text(const char *text)
{
    for (std::size_t left = std::strlen(text); left > 0;) {
        ssize_t n = ::write(STDOUT_FILENO, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

bool modes_still_ours()
{
    termios now;
    if (tcgetattr(tty, &now) != 0)
        return false;
    const termios &ours = held.single_keys;
    return now.c_lflag == ours.c_lflag && now.c_iflag == ours.c_iflag &&
           now.c_cc[VMIN] == ours.c_cc[VMIN] && now.c_cc[VTIME] == ours.c_cc[VTIME];
}

bool take_modes(bool drop_typed)
{
    if (!held.modes_taken) {
        if (tcgetattr(tty, &held.modes_before) != 0)
            return false;
        held.modes_taken = 1;
    }
    set_single_keys(drop_typed);
    return true;
}

void take_flags()
{
    if (held.flags_wanted && !held.flags_taken) {
        fcntl(tty, F_SETFL, held.flags_before & ~O_NONBLOCK);
        held.flags_taken = 1;
    }
}

// SIGTTOU is held back meanwhile, so that a program that has just been
// moved to the background is not stopped for changing them.
void put_back_modes()
{
    if (!held.modes_taken || !in_foreground())
        return;
    sigset_t before;
    change_blocked(SIG_BLOCK, SIGTTOU, &before);
    tcsetattr(tty, TCSANOW, &held.modes_before); // TCSANOW: type-ahead is kept
    sigprocmask(SIG_SETMASK, &before, nullptr);
    held.modes_taken = 0;
}

void put_back_flags()
{
    if (held.flags_taken) {
        fcntl(tty, F_SETFL, held.flags_before);
        held.flags_taken = 0;
    }
}

void put_back()
{
    int saved_errno = errno;
    put_back_modes();
    put_back_flags();
    errno = saved_errno;
}

// After a real stop the prompt is shown again on a line of its own (a
// shell has left the cursor at the start of a line by then, "fg" and a
// line end; the carriage return makes sure of it without an empty line),
// on the terminal only, not into a file that stdout was sent to.
void take_again(bool after_stop)
{
    if (!in_foreground())
        return;
    take_flags();
    if (held.waiting && take_modes(after_stop) && after_stop) {
        held.stops = held.stops + 1;
        if (held.prompt_shown) {
            write_text("\r");
            write_text(held.prompt);
        }
    }
}

void sleep_ms(int ms)
{
    timespec span = {};
    span.tv_sec = ms / 1000;
    span.tv_nsec = ms % 1000 * 1000 * 1000;
    nanosleep(&span, nullptr);
}

} // namespace console::terminal
