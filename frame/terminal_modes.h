// What the program has changed of its terminal and how it was before, and
// the steps that take the terminal and put it back. The pause
// (terminal.cpp) and the signal handlers (signals.cpp) share this state:
// the handlers read and change it, and the main line changes it only with
// every handled signal held back (signals_held_back), so that a handler
// never finds it half made. Every function here is safe in a signal
// handler: it uses only calls that POSIX allows there.
#pragma once

#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace console::terminal {

inline constexpr int tty = STDIN_FILENO;

struct held_terminal {
    sigset_t handled;                            // every signal the handlers serve
    bool installed = false;                      // ... and they are installed
    termios modes_before;                        // the modes to put back
    termios single_keys;                         // the modes the pause set
    volatile std::sig_atomic_t modes_taken = 0;  // single-key mode is on
    volatile std::sig_atomic_t waiting = 0;      // the pause waits for its key
    volatile std::sig_atomic_t quiet = 0;        // ... for the keyboard to be quiet first
    volatile std::sig_atomic_t stops = 0;        // ... and has been stopped this many times
    sigset_t holding;                            // ... with these stops held back for it to serve
    volatile std::sig_atomic_t prompt_shown = 0; // ... with its prompt on this terminal
    const char *prompt = "";
    int flags_before = 0;
    volatile std::sig_atomic_t flags_wanted = 0; // stdin is to be read blocking
    volatile std::sig_atomic_t flags_taken = 0;  // ... and O_NONBLOCK is off now
};

extern held_terminal held;

// Whether stdin is the controlling terminal and the program is in its
// foreground.
bool in_foreground();

// The modes to put back are those the pause found, read again only once
// they have been put back (before a stop, in the foreground); then
// single-key mode: a read returns each key as it comes, or, while the
// pause waits for the keyboard to be quiet, whatever comes within
// quiet_ms, or nothing once that has passed. With drop_typed, what was
// typed before is dropped. False where the terminal's modes cannot be
// read.
bool take_modes(bool drop_typed);

// Whether the terminal is still in the single-key mode the pause set: a
// program that had the terminal meanwhile (the shell) changes it.
bool modes_still_ours();

// O_NONBLOCK off, where stdin is to be read blocking.
void take_flags();

// The modes put back, but only in the foreground: from the background they
// are no longer ours to set, and they are still owed once the program is
// back in the foreground. Never stops the program.
void put_back_modes();

// The file status flags put back: they belong to the open terminal,
// whoever has it in the foreground, and are put back from the background
// too.
void put_back_flags();

// Both, errno kept.
void put_back();

// Takes the terminal again after a stop, or after one that never came
// (after_stop false: nothing was lost and nothing needs showing). After a
// real stop, what was typed meanwhile is dropped and the prompt shown
// again.
void take_again(bool after_stop);

// Sleeps for ms milliseconds, less where a signal comes.
void sleep_ms(int ms);

} // namespace console::terminal
