// The signals while the program holds its terminal: every way out puts the
// terminal back first, and a stop puts it back and takes it again on
// resume, as pause.h's rules say.
//
//   - A signal whose default action ends the program puts the terminal
//     back, then ends the program by that signal.
//   - While the pause waits for its key, the stops a program can catch
//     (SIGTSTP, SIGTTIN, SIGTTOU) are held back, pending, and served between
//     waits: the terminal is put back, and then the stop let happen at the
//     signal's default action. Until it happens, a SIGCONT (a parent that
//     continues its job at once) cancels it, as the kernel cancels any
//     pending stop. Not where whoever started the program blocked the
//     signal: then it stops nothing, as before.
//   - Elsewhere (a read, before the pause) a stop is taken by a handler,
//     which asks for it again once the terminal is put back; a SIGCONT that
//     came meanwhile cancels it there too.
//   - SIGCONT takes the terminal again: after a real stop, and after
//     SIGSTOP (which no handler sees) where the program that had the
//     terminal meanwhile changed its modes. A SIGCONT that follows no stop
//     changes nothing.
//   - A signal that was ignored when the program started stays ignored;
//     SIGCONT is served even so.
#pragma once

#include <csignal>

namespace console::terminal {

// Holds every handled signal back while the main line changes what the
// handlers share with it (terminal_modes.h, stdin_flags.h, pause_state.h).
class signals_held_back {
public:
    signals_held_back();
    ~signals_held_back();
    signals_held_back(const signals_held_back &) = delete;
    signals_held_back &operator=(const signals_held_back &) = delete;

private:
    sigset_t before_;
};

// Serves each signal at its default action, once; the handlers stay until
// the program ends.
void install_handlers();

// Holds back for the pause the stops that the handlers serve and that were
// not blocked in mask_before, the mask whoever started the program left.
void hold_stops(const sigset_t &mask_before);

// Serves a stop the pause holds back, if one is pending; returns whether
// one was.
bool serve_pending_stop();

// From the background, a read of the terminal stops the program's job
// (SIGTTIN) until it is in the foreground again. Where the pause holds
// SIGTTIN back, the read would fail instead: this asks for that stop, as
// the kernel would, and serves it. Returns false where the stop cannot
// happen (no shell could resume the program): the read fails there, as
// the kernel has it fail.
bool stop_for_background_read();

} // namespace console::terminal
