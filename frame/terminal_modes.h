// The terminal's modes while the pause holds it: the modes it found, to be
// put back, and the single-key mode it sets. The signal handlers read and
// change these too; the main line changes them only with every handled
// signal held back (signals.h), so that a handler never finds them half
// made.
#pragma once

#include <csignal>

#include <termios.h>

namespace console::terminal {

struct held_modes {
    termios before;                        // the modes to put back
    termios single_keys;                   // the modes the pause set
    volatile std::sig_atomic_t taken = 0;  // the pause's modes are on, `before` owed
};

extern held_modes modes;

// Takes the terminal into single-key mode: a read returns each key as it
// comes, or, where quiet (while the pause waits for the keyboard to be
// quiet, quiet_keyboard.h), at once whatever there is, or nothing. The
// modes to put back are those found, read again only once they have been
// put back (before a stop, in the foreground). With drop_typed, what was
// typed before is dropped first. False where the terminal's modes cannot
// be read.
bool take_modes(bool drop_typed, bool quiet);

// Whether the terminal is still in the single-key mode the pause set: a
// program that had the terminal meanwhile (the shell) changes it.
bool modes_still_ours();

// The modes put back, but only in the foreground: from the background they
// are no longer ours to set, and they are still owed once the program is
// back in the foreground. Never stops the program.
void put_back_modes();

} // namespace console::terminal
