#include "terminal_modes.h"

#include "tty.h"

namespace console::terminal {

held_modes modes;

namespace {

// Single-key mode: no line editing, no echo, no flow control and no other
// key with a meaning of its own but Ctrl+C, Ctrl+\ and Ctrl+Z, which still
// interrupt, quit and suspend. read() returns each key as it comes; where
// quiet (the pause waits for the keyboard to be quiet, and times that
// itself), what there is at once, or nothing. What was typed before is
// dropped first, then the modes set: a key typed once the modes are set,
// the moment a terminal (or a person watching it) can tell the pause
// waits, is never dropped with it.
void set_single_keys(bool drop_typed, bool quiet)
{
    termios &one_key = modes.single_keys;
    one_key = modes.before;
    one_key.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    one_key.c_iflag &= ~tcflag_t(IXON);
    one_key.c_cc[VMIN] = quiet ? 0 : 1;
    one_key.c_cc[VTIME] = 0;
    if (drop_typed)
        tcflush(tty, TCIFLUSH);
    tcsetattr(tty, TCSANOW, &one_key);
}

} // namespace

bool take_modes(bool drop_typed, bool quiet)
{
    if (!modes.taken) {
        if (tcgetattr(tty, &modes.before) != 0)
            return false;
        modes.taken = 1;
    }
    set_single_keys(drop_typed, quiet);
    return true;
}

bool modes_still_ours()
{
    termios now;
    if (tcgetattr(tty, &now) != 0)
        return false;
    const termios &ours = modes.single_keys;
    return now.c_lflag == ours.c_lflag && now.c_iflag == ours.c_iflag &&
           now.c_cc[VMIN] == ours.c_cc[VMIN] && now.c_cc[VTIME] == ours.c_cc[VTIME];
}

// SIGTTOU is held back meanwhile, so that a program that has just been
// moved to the background is not stopped for changing them.
void put_back_modes()
{
    if (!modes.taken || !in_foreground())
        return;
    sigset_t before;
    change_blocked(SIG_BLOCK, SIGTTOU, &before);
    tcsetattr(tty, TCSANOW, &modes.before); // TCSANOW: type-ahead is kept
    sigprocmask(SIG_SETMASK, &before, nullptr);
    modes.taken = 0;
}

} // namespace console::terminal
