#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

void take_flags()
{
    if (held.flags_wanted && !held.flags_taken) {
        fcntl(tty, F_SETFL, held.flags_before & ~O_NONBLOCK);
        held.flags_taken = 1;
    }
}

// Puts the modes back, but only in the foreground: from the background
// they are no longer ours to set. SIGTTOU is held back meanwhile, so that
// a program that has just been moved to the background is not stopped for
// changing them.
void put_back_modes()
{
    if (!held.modes_taken)
        return;
    if (in_foreground()) {
        sigset_t before;
        change_blocked(SIG_BLOCK, SIGTTOU, &before);
        tcsetattr(tty, TCSANOW, &held.modes_before); // TCSANOW: type-ahead is kept
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }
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
    if (held.waiting && take_modes(after_stop) && after_stop && held.prompt_shown) {
        write_text("\r");
        write_text(held.prompt);
    }
}

// ---- The handlers ------------------------------------------------------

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
// The kernel discards the stop where no shell could resume the program
// (an orphaned process group: the first process of a terminal window, or
// a child of a shell without job control there); raise then returns at
// once. A real stop ends only with SIGCONT, which this handler holds back
// (it is in every handler's mask): pending SIGCONT tells the two apart.
extern "C" void on_stop_signal(int sig)
{
    int saved_errno = errno;
    struct sigaction ours;
    sigaction(sig, nullptr, &ours);
    put_back();
    restore_default_and_raise(sig); // stopped here until continued
    sigaction(sig, &ours, nullptr);
    sigset_t pending;
    sigpending(&pending);
    take_again(sigismember(&pending, SIGCONT) == 1);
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

// Waits until the terminal has something to read, for at most timeout
// (none: for as long as it takes); select's result: 0 when time ran out.
int wait_readable(timeval *timeout)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(tty, &readable);
    return select(tty + 1, &readable, nullptr, nullptr, timeout);
}

// The next byte, waiting for as long as it takes; -1 at the end of the
// input or when the terminal is gone.
int first_byte()
{
    for (;;) {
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

// The next byte of a key, if it comes within key_timeout_ms.
int next_byte()
{
    for (;;) {
        timeval timeout = {0, key_timeout_ms * 1000};
        int ready = wait_readable(&timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return keys::none;
        unsigned char byte;
        ssize_t n = ::read(tty, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1 ? byte : keys::none;
    }
}

// Leaves byte, and whatever was typed after it, for the next reader: the
// terminal has no way to unread a byte, but it takes input back in order
// as if typed (TIOCSTI), where the system allows it.
void give_back(int byte)
{
#ifdef TIOCSTI
    unsigned char typed[4096];
    typed[0] = static_cast<unsigned char>(byte);
    std::size_t count = 1;
    timeval now = {0, 0};
    while (count < sizeof typed && wait_readable(&now) > 0) {
        ssize_t n = ::read(tty, typed + count, sizeof typed - count);
        if (n <= 0)
            break;
        count += static_cast<std::size_t>(n);
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The kernel takes the first byte. The byte fills an int: qemu's
        // user-mode emulation reads the argument as an int, which on a
        // big-endian target would hand over a 0 in its place.
        unsigned char same[sizeof(int)];
        std::memset(same, typed[i], sizeof same);
        ioctl(tty, TIOCSTI, same);
    }
#else
    static_cast<void>(byte);
#endif
}

void read_one_key()
{
    int first = first_byte();
    if (first < 0)
        return;
    int extra = keys::take_rest(first, next_byte);
    if (extra != keys::none)
        give_back(extra);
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
    change_blocked(SIG_UNBLOCK, SIGCONT, &mask_before);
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
