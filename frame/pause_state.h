// The pause's own state while it holds the terminal, and the two steps
// every way out and every way back in takes: the whole terminal (modes and
// flags) put back, and taken again. The signal handlers read and change
// this state too; the main line changes it only with every handled signal
// held back (signals.h).
#pragma once

#include <csignal>

namespace console::terminal {

struct held_pause {
    volatile std::sig_atomic_t waiting = 0;      // the pause waits for its key,
    volatile std::sig_atomic_t quiet = 0;        // for the keyboard to be quiet first
    volatile std::sig_atomic_t stops = 0;        // the times it has been stopped
    volatile std::sig_atomic_t prompt_shown = 0; // its prompt is on this terminal
    const char *prompt = "";
};

extern held_pause pausing;

// The modes and the flags put back (terminal_modes.h, stdin_flags.h),
// errno kept.
void put_back();

// Takes the terminal again after a stop, or after one that never came
// (after_stop false: nothing was lost and nothing needs showing): the
// flags, and where the pause waits its modes. After a real stop, what was
// typed meanwhile is dropped, the stop counted and the prompt shown again.
void take_again(bool after_stop);

} // namespace console::terminal
