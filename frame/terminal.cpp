#include "terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"
#include "keys.h"

namespace console::terminal {

namespace {

const int tty = STDIN_FILENO;

// How long the rest of a key of several bytes may take to arrive after its
// first byte, in milliseconds: an escape sequence or a UTF-8 character
// typed as one key comes within a few; a person typing two keys takes longer.
const int key_timeout_ms = 100;

// Signals whose default action ends the program, some with a core dump.
// SIGPIPE and SIGXFSZ are not here: the frame ignores them for the whole run.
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

// What the program has changed of its terminal and how it was before. The
// signal handlers read and change this; the main line changes it only with
// the handled signals blocked, so that a handler never sees it half made.
struct {
    sigset_t handled;               // every signal the handlers serve
    bool installed = false;         // ... and they are installed
    termios modes_before;           // the modes to put back
    termios single_keys;            // the modes the pause set
    volatile std::sig_atomic_t modes_taken = 0; // single-key mode is on
    volatile std::sig_atomic_t waiting = 0;     // the pause waits for its key
    volatile std::sig_atomic_t stops = 0;       // ... and has been stopped this many times
    bool holds_tstp = false;                    // ... with SIGTSTP held back for it to serve
    volatile std::sig_atomic_t prompt_shown = 0; // ... with its prompt on this terminal
    const char *prompt = "";
    int flags_before = 0;
    volatile std::sig_atomic_t flags_wanted = 0; // stdin is to be read blocking
    volatile std::sig_atomic_t flags_taken = 0;  // ... and O_NONBLOCK is off now
} held;

// ---- Signals ----------------------------------------------------------

// Holds the handled signals back while the main line changes `held`.
class signals_held_back {
public:
    signals_held_back() { sigprocmask(SIG_BLOCK, &held.handled, &before_); }
    ~signals_held_back() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    signals_held_back(const signals_held_back &) = delete;
    signals_held_back &operator=(const signals_held_back &) = delete;

private:
    sigset_t before_;
};

void change_blocked(int how, int sig, sigset_t *before = nullptr)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(how, &set, before);
}

bool in_foreground()
{
    pid_t foreground = tcgetpgrp(tty); // fails unless stdin is our controlling terminal
    return foreground != -1 && foreground == getpgrp();
}

// ---- Taking the terminal and putting it back ----------------------------
// Each of these is safe in a signal handler: it uses only calls that
// POSIX allows there.

// Single-key mode: no line editing, no echo, no flow control and no other
// key with a meaning of its own but Ctrl+C, Ctrl+\ and Ctrl+Z, which still
// interrupt, quit and suspend. read() returns each key as it comes. With
// drop_typed, what was typed before is dropped.
void set_single_keys(bool drop_typed)
{
    termios &one_key = held.single_keys;
    one_key = held.modes_before;
    one_key.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    one_key.c_iflag &= ~tcflag_t(IXON);
    one_key.c_cc[VMIN] = 1;
    one_key.c_cc[VTIME] = 0;
    tcsetattr(tty, TCSANOW, &one_key);
    if (drop_typed)
        tcflush(tty, TCIFLUSH);
}

// Whether the terminal is still in the single-key mode the pause set: a
// program that had the terminal meanwhile (the shell) changes it.
bool modes_still_ours()
{
    termios now;
    if (tcgetattr(tty, &now) != 0)
        return false;
    const termios &ours = held.single_keys;
    return now.c_lflag == ours.c_lflag && now.c_iflag == ours.c_iflag &&
           now.c_cc[VMIN] == ours.c_cc[VMIN] && now.c_cc[VTIME] == ours.c_cc[VTIME];
}

// The modes to put back are those the pause found, read again only once
// they have been put back (before a stop, in the foreground).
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

// Puts the modes back, but only in the foreground: from the background
// they are no longer ours to set, and they are still owed once the program
// is back in the foreground. SIGTTOU is held back meanwhile, so that a
// program that has just been moved to the background is not stopped for
// changing them.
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

// The file status flags belong to the open terminal, whoever has it in
// the foreground: they are put back from the background too.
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

// Takes the terminal again after a stop, or after one that never came.
// After a real stop, what was typed meanwhile is dropped and the prompt
// shown again on a line of its own (a shell has left the cursor at the
// start of a line by then, "fg" and a line end; the carriage return makes
// sure of it without an empty line). Otherwise nothing was lost and
// nothing needs showing.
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

// Sleeps for ms milliseconds, less where a signal comes. Safe in a signal
// handler.
void sleep_ms(int ms)
{
    timespec span = {};
    span.tv_sec = ms / 1000;
    span.tv_nsec = ms % 1000 * 1000 * 1000;
    nanosleep(&span, nullptr);
}

// ---- The handlers ------------------------------------------------------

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
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGCONT) == 1)
            return true;
        if (waited_ms == late_sigcont_ms)
            return false;
        sleep_ms(1);
    }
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

// Stops the program as the signal would have, with the terminal put back.
// The stop is asked for first, held back (the signal is blocked while its
// handler runs) until the terminal is put back: a SIGCONT that comes in
// the meantime, from a parent that continues its job at once, cancels it,
// as it would have cancelled the signal itself. Asked for only after,
// the stop would discard that SIGCONT and nothing would continue the
// program. The kernel also discards the stop where no shell could resume
// the program (an orphaned process group: the first process of a terminal
// window, or a child of a shell without job control there). A real stop
// ends only with SIGCONT, which this handler holds back (it is in every
// handler's mask): pending SIGCONT tells the two apart.
extern "C" void on_stop_signal(int sig)
{
    int saved_errno = errno;
    struct sigaction ours, by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(sig, &by_default, &ours);
    kill(getpid(), sig);
    bool foreground = in_foreground();
    put_back();
    change_blocked(SIG_UNBLOCK, sig); // stopped here until continued
    change_blocked(SIG_BLOCK, sig);
    sigaction(sig, &ours, nullptr);
    take_again(was_stopped(foreground));
    errno = saved_errno;
}

// Continued. After a stop this handler served, the terminal is taken
// already; after SIGSTOP, which no handler sees, it is taken as after a
// stop if the program that had the terminal meanwhile changed its modes. A
// SIGCONT that follows no stop finds the modes as the pause set them, and
// takes them as after a stop that never came: nothing dropped or shown.
extern "C" void on_continue(int)
{
    int saved_errno = errno;
    take_again(!(held.modes_taken && modes_still_ours()));
    errno = saved_errno;
}

// Serves each signal that is at its default action; one ignored (as it was
// when the program started) stays ignored. SIGCONT is served even when
// ignored: ignoring it does not keep it from continuing the program, only
// from telling the pause so. Once installed, the handlers stay until the
// program ends.
void install_handlers()
{
    if (held.installed)
        return;
    held.installed = true;

    sigset_t &set = held.handled;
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

// ---- Reading the key -----------------------------------------------------

// While the pause waits for its key, a stop asked for by SIGTSTP (Ctrl+Z,
// or a parent's) is held back, pending, and served between waits: the
// terminal is put back, and then the stop let happen with the signal's
// default action. Until it happens, a SIGCONT (a parent that continues its
// job at once) cancels it, as the kernel cancels a pending stop: a stop
// taken by a handler and asked for again after the terminal is put back
// would instead discard that SIGCONT and leave the program stopped for
// good. How often a pending stop is looked for, in milliseconds: a person
// does not notice the wait.
const int stop_check_ms = 40;

bool serves_tstp()
{
    struct sigaction now;
    return sigaction(SIGTSTP, nullptr, &now) == 0 && now.sa_handler == on_stop_signal;
}

// Serves the stop that SIGTSTP asks for, if it is pending; returns whether
// it was. SIGCONT is held back meanwhile: pending afterwards, it says that
// the program was stopped and continued (or continued before it could
// stop); else the kernel discarded the stop, where no shell could resume
// the program.
bool serve_pending_stop()
{
    sigset_t pending;
    sigpending(&pending);
    if (!held.holds_tstp || !sigismember(&pending, SIGTSTP))
        return false;
    sigset_t before;
    change_blocked(SIG_BLOCK, SIGCONT, &before);
    struct sigaction ours, by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(SIGTSTP, &by_default, &ours);
    put_back();
    sigpending(&pending);
    if (sigismember(&pending, SIGCONT)) {
        // Continued already: the stop is over before it began. (The kernel
        // has discarded it; an emulator may not have.)
        sigset_t tstp;
        sigemptyset(&tstp);
        sigaddset(&tstp, SIGTSTP);
        int taken;
        sigwait(&tstp, &taken); // pending: taken at once
    } else {
        change_blocked(SIG_UNBLOCK, SIGTSTP); // stopped here until continued
        change_blocked(SIG_BLOCK, SIGTSTP);
    }
    sigaction(SIGTSTP, &ours, nullptr);
    take_again(was_stopped(true));
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return true;
}

// Waits until the terminal has something to read, for at most timeout_ms
// (-1: for as long as it takes), serving a stop asked for meanwhile: 1 when
// there is something to read, 0 when time ran out, the pause was stopped
// or the program is in the background, -1 when the terminal is gone.
int wait_readable(int timeout_ms)
{
    const std::sig_atomic_t stops = held.stops;
    for (int left = timeout_ms;;) {
        int slice = left < 0 || left > stop_check_ms ? stop_check_ms : left;
        timeval timeout = {0, slice * 1000};
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(tty, &readable);
        int ready = select(tty + 1, &readable, nullptr, nullptr, &timeout);
        if (ready > 0)
            return 1;
        if (ready < 0 && errno != EINTR)
            return -1;
        serve_pending_stop();
        if (held.stops != stops || !in_foreground())
            return 0;
        if (left >= 0 && (left -= slice) <= 0)
            return 0;
    }
}

// The next byte, waiting for as long as it takes; -1 at the end of the
// input or when the terminal is gone. From the background the read itself
// stops the program (SIGTTIN) until it is in the foreground again.
int first_byte()
{
    for (;;) {
        if (in_foreground()) {
            int ready = wait_readable(-1);
            if (ready < 0)
                return -1;
            if (ready == 0)
                continue;
        }
        unsigned char byte;
        ssize_t n = ::read(tty, &byte, 1);
        if (n == 1)
            return byte;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && make_stdin_blocking())
            continue;
        return -1;
    }
}

// The next byte of a key, if it comes within key_timeout_ms, and if the
// pause is not stopped meanwhile: a key begun before a stop is dropped
// with everything else typed before it.
int next_byte()
{
    const std::sig_atomic_t stops = held.stops;
    for (;;) {
        if (wait_readable(key_timeout_ms) <= 0 || held.stops != stops)
            return keys::none;
        unsigned char byte;
        ssize_t n = ::read(tty, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1 ? byte : keys::none;
    }
}

// How many bytes the terminal holds for the next reader: Linux's line
// discipline holds 4096, and one is kept for a line end.
const int terminal_room = 4095;

int typed_ahead()
{
    int count = 0;
    return ioctl(tty, FIONREAD, &count) == 0 ? count : 0;
}

// Puts bytes into the terminal's input as if typed (TIOCSTI), where the
// system allows it. The byte fills an int: qemu's user-mode emulation
// reads the argument as an int, which on a big-endian target would hand
// over a 0 in its place.
bool hand_in(unsigned char byte)
{
#ifdef TIOCSTI
    unsigned char same[sizeof(int)];
    std::memset(same, byte, sizeof same);
    return ioctl(tty, TIOCSTI, same) == 0;
#else
    static_cast<void>(byte);
    return false;
#endif
}

// Leaves byte, which the pause read but which is not part of its key, for
// the next reader, ahead of whatever was typed after it; the terminal has
// no way to unread a byte, but takes bytes back at the end of its input as
// if typed (TIOCSTI), where the system allows it. So:
//   - the bytes typed after it are let come in until they pause (a paste
//     arrives in pieces), then, where the terminal can hold them all with
//     the byte, taken out and handed back in after the byte, in order;
//   - where it cannot hold them (a paste longer than its room), and where
//     TIOCSTI is refused (Linux refuses it to unprivileged programs where
//     dev.tty.legacy_tiocsti is 0), the byte is lost and nothing else is
//     touched: at most that one byte is lost, and nothing is reordered;
//   - the bytes handed back were already through the terminal's input
//     processing (a CR made NL by icrnl, a 0xFF doubled by parmrk) and
//     must not pass it twice: they go in with that processing off.
void give_back(int byte)
{
    int before = -1, now = typed_ahead();
    for (int waited = 0; now != before && now < terminal_room && waited < 500; waited += 20) {
        sleep_ms(20);
        before = now;
        now = typed_ahead();
    }
    if (now + 1 > terminal_room)
        return;
    termios unprocessed = held.single_keys;
    unprocessed.c_iflag &= ~tcflag_t(INLCR | IGNCR | ICRNL | PARMRK | ISTRIP | IXOFF | INPCK | BRKINT);
#ifdef IUCLC
    unprocessed.c_iflag &= ~tcflag_t(IUCLC);
#endif
    unprocessed.c_lflag &= ~tcflag_t(ISIG);
    tcsetattr(tty, TCSANOW, &unprocessed);
    // The byte first: if the terminal takes it, it takes the rest too.
    if (hand_in(static_cast<unsigned char>(byte)) && now > 0) {
        unsigned char typed[terminal_room + 1];
        int count = 0;
        for (int ready; count < terminal_room + 1 && (ready = typed_ahead()) > 0;) {
            int wanted = std::min(ready, terminal_room + 1 - count);
            ssize_t n = ::read(tty, typed + count, static_cast<std::size_t>(wanted));
            if (n <= 0)
                break;
            count += static_cast<int>(n);
        }
        // What was typed after the byte, then the byte handed in, then
        // anything that came since: the byte goes first.
        hand_in(static_cast<unsigned char>(byte));
        bool skipped = false;
        for (int i = 0; i < count; ++i) {
            if (!skipped && i >= now && typed[i] == byte)
                skipped = true;
            else
                hand_in(typed[i]);
        }
    }
    tcsetattr(tty, TCSANOW, &held.single_keys);
}

void read_one_key()
{
    for (;;) {
        int first = first_byte();
        if (first < 0)
            return;
        const std::sig_atomic_t stops = held.stops;
        int extra = keys::take_rest(first, next_byte);
        if (held.stops != stops)
            continue; // stopped in the middle of the key: wait for a key anew
        if (extra != keys::none)
            give_back(extra);
        return;
    }
}

void put_back_at_exit()
{
    signals_held_back held_back;
    held.flags_wanted = 0;
    put_back_flags();
}

} // namespace

bool make_stdin_blocking()
{
    int flags = fcntl(tty, F_GETFL);
    if (flags == -1 || !(flags & O_NONBLOCK))
        return false;
    install_handlers();
    signals_held_back held_back;
    if (!held.flags_wanted)
        std::atexit(put_back_at_exit);
    held.flags_before = flags;
    held.flags_wanted = 1;
    take_flags();
    return true;
}

void wait_for_key(const char *prompt)
{
    if (!in_foreground()) {
        say(prompt);
        return;
    }
    install_handlers();
    bool single_keys;
    sigset_t mask_before;
    {
        signals_held_back held_back;
        held.prompt = prompt;
        held.prompt_shown = isatty(STDOUT_FILENO);
        held.waiting = 1;
        single_keys = take_modes(true);
    }
    // A parent may have left SIGCONT blocked; the pause must hear it.
    // SIGTSTP waits, pending, for the pause to serve it (serve_pending_stop).
    // (Not where whoever started the program blocked SIGTSTP itself: then
    // it stops nothing, as before.)
    change_blocked(SIG_UNBLOCK, SIGCONT, &mask_before);
    held.holds_tstp = serves_tstp() && !sigismember(&mask_before, SIGTSTP);
    if (held.holds_tstp)
        change_blocked(SIG_BLOCK, SIGTSTP);
    say(prompt);
    if (single_keys)
        read_one_key();
    {
        signals_held_back held_back;
        held.waiting = 0;
        put_back_modes();
    }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

} // namespace console::terminal
