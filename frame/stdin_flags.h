// The file status flags of the terminal (O_NONBLOCK), where another
// program left it non-blocking and the program reads it blocking
// (stdin_blocking.h). They belong to the open terminal, whoever has it in
// the foreground: they are put back on every way out, from the background
// too. The signal handlers read and change these; the main line changes
// them only with every handled signal held back (signals.h).
#pragma once

#include <csignal>

namespace console::terminal {

struct held_flags {
    int before = 0;                         // the flags to put back
    volatile std::sig_atomic_t wanted = 0;  // stdin is to be read blocking
    volatile std::sig_atomic_t taken = 0;   // ... and O_NONBLOCK is off now
};

extern held_flags flags;

// O_NONBLOCK off, where stdin is to be read blocking.
void take_flags();

// The flags put back, where they were taken.
void put_back_flags();

} // namespace console::terminal
