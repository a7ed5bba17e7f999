// The signals while the pause holds the terminal (signals.h has the rules).
#include "signals.h"

#include <cerrno>

#include <unistd.h>

#include "pause_state.h"
#include "terminal_modes.h"
#include "tty.h"

namespace console::terminal {

namespace {

// The signals the handlers serve, and those of them the pause holds back
// to serve itself while it waits.
struct signal_sets {
    sigset_t handled; // every signal the handlers serve
    bool installed = false;
    sigset_t holding; // the stops the pause holds back and serves
} sets;

// Signals whose default action ends the program, some with a core dump.
// SIGPIPE and SIGXFSZ are not here: the frame ignores them for the whole
// run (output.cpp).
const int ending_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef __linux__
    SIGSTKFLT, SIGIO, SIGPWR, // on BSD and macOS, SIGIO is ignored by default
#endif
};

// Signals whose default action stops the program (SIGSTOP cannot be caught).
const int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// How long an emulator may take to raise a held-back SIGCONT after the
// program runs again, in milliseconds.
const int late_sigcont_ms = 20;

// Whether a stop let happen was a real one, ended by SIGCONT (which the
// caller holds back, so that it stays pending), rather than one the kernel
// discarded. A stop begun in the background and over in the foreground
// was real too. An emulator (qemu) may raise the held-back SIGCONT a
// moment after the program runs again: it is waited for that moment, and
// taken.
bool was_stopped(bool foreground_before)
{
    if (!foreground_before && in_foreground())
        return true;
    for (int waited_ms = 0;; ++waited_ms) {
        if (pending(SIGCONT))
            return true;
        if (waited_ms == late_sigcont_ms)
            return false;
        sleep_ms(1);
    }
}

// Drops sig, held back and perhaps pending, so that it never comes.
// Ignoring a signal discards it where it is pending, blocked or not, at
// once; an emulator that keeps it pending even so has it taken.
void drop_pending(int sig)
{
    struct sigaction ignore = {}, before;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(sig, &ignore, &before);
    sigaction(sig, &before, nullptr);
    if (pending(sig)) {
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        int taken;
        sigwait(&only, &taken); // pending: taken at once
    }
}

// Stops the program as sig asks, with the terminal put back first, and
// takes the terminal again once it is continued. The caller holds every
// handled signal back, so that the stop waits, pending at the signal's
// default action, until the terminal is put back; sig is pending already,
// or (ask_again: its handler took it) asked for again here.
//
// A SIGCONT that came since sig did cancels the stop. The kernel drops a
// stop that is pending when SIGCONT comes, so where sig stayed pending
// that takes care of itself; a SIGCONT found pending then means the stop
// was cancelled, and an emulator that has kept sig pending has it dropped.
// Asking again is a new stop, which would drop a SIGCONT that came before
// it, and leave the program stopped with nothing to continue it: it is
// asked for only where no SIGCONT is pending, which leaves the moment
// between the look and the asking.
//
// The kernel also discards the stop where no shell could resume the
// program (an orphaned process group: the first process of a terminal
// window, or a child of a shell without job control there). A real stop
// ends only with SIGCONT, which stays pending: that tells the two apart.
// Returns false where the stop was discarded so.
bool stop_as_asked(int sig, bool ask_again)
{
    struct sigaction ours, by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(sig, &by_default, &ours);
    bool cancelled = pending(SIGCONT);
    if (ask_again && !cancelled)
        kill(getpid(), sig);
    bool foreground = in_foreground();
    put_back();
    bool stopped = false;
    if (cancelled || pending(SIGCONT)) {
        drop_pending(sig);
        cancelled = true;
    } else {
        change_blocked(SIG_UNBLOCK, sig); // stopped here until continued
        change_blocked(SIG_BLOCK, sig);
        stopped = was_stopped(foreground);
    }
    take_again(stopped);
    sigaction(sig, &ours, nullptr);
    return stopped || cancelled;
}

void restore_default_and_raise(int sig)
{
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(sig, &by_default, nullptr);
    change_blocked(SIG_UNBLOCK, sig);
    std::raise(sig);
}

extern "C" void on_ending_signal(int sig)
{
    put_back();
    restore_default_and_raise(sig); // the program ends here, by sig
}

// Every handled signal is blocked while a handler runs.
extern "C" void on_stop_signal(int sig)
{
    int saved_errno = errno;
    stop_as_asked(sig, true);
    errno = saved_errno;
}

// Continued. After a stop this program served, the terminal is taken
// already; after SIGSTOP, which no handler sees, it is taken as after a
// stop if the program that had the terminal meanwhile changed its modes. A
// SIGCONT that follows no stop finds the modes as the pause set them, and
// takes them as after a stop that never came: nothing dropped or shown.
extern "C" void on_continue(int)
{
    int saved_errno = errno;
    take_again(!(modes.taken && modes_still_ours()));
    errno = saved_errno;
}

bool served_by(int sig, void (*handler)(int))
{
    struct sigaction now;
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == handler;
}

} // namespace

signals_held_back::signals_held_back() { sigprocmask(SIG_BLOCK, &sets.handled, &before_); }

signals_held_back::~signals_held_back() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

// Each signal is served that is at its default action; one ignored (as it
// was when the program started) stays ignored. SIGCONT is served even when
// ignored: ignoring it does not keep it from continuing the program, only
// from telling the pause so.
void install_handlers()
{
    if (sets.installed)
        return;
    sets.installed = true;

    sigset_t &set = sets.handled;
    sigemptyset(&set);
    for (int sig : ending_signals)
        sigaddset(&set, sig);
    for (int sig : stop_signals)
        sigaddset(&set, sig);
    sigaddset(&set, SIGCONT);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        sigaddset(&set, sig);
#endif

    struct sigaction ours = {};
    ours.sa_mask = set;
    ours.sa_flags = SA_RESTART; // a read the signal interrupts goes on after it
    auto serve = [&](int sig, void (*handler)(int)) {
        struct sigaction before;
        if (sigaction(sig, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO))
            return;
        if (before.sa_handler != SIG_DFL && !(sig == SIGCONT && before.sa_handler == SIG_IGN))
            return;
        ours.sa_handler = handler;
        sigaction(sig, &ours, nullptr);
    };
    for (int sig : ending_signals)
        serve(sig, on_ending_signal);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        serve(sig, on_ending_signal);
#endif
    for (int sig : stop_signals)
        serve(sig, on_stop_signal);
    serve(SIGCONT, on_continue);
}

void hold_stops(const sigset_t &mask_before)
{
    sigemptyset(&sets.holding);
    for (int sig : stop_signals)
        if (served_by(sig, on_stop_signal) && sigismember(&mask_before, sig) != 1)
            sigaddset(&sets.holding, sig);
    sigprocmask(SIG_BLOCK, &sets.holding, nullptr);
}

bool serve_pending_stop()
{
    for (int sig : stop_signals) {
        if (sigismember(&sets.holding, sig) == 1 && pending(sig)) {
            signals_held_back held_back;
            stop_as_asked(sig, false);
            return true;
        }
    }
    return false;
}

// The kernel stops the whole process group, as here; the stop is asked
// for with SIGTTIN held back, so it waits for the terminal to be put back.
bool stop_for_background_read()
{
    if (sigismember(&sets.holding, SIGTTIN) != 1)
        return false; // blocked or ignored by whoever started the program
    signals_held_back held_back;
    kill(0, SIGTTIN);
    return stop_as_asked(SIGTTIN, false);
}

} // namespace console::terminal
