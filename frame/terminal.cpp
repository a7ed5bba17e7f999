#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"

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
// those signals blocked, so that a handler never sees it half made.
struct {
    termios modes_before;
    volatile std::sig_atomic_t modes_taken = 0; // single-key mode is on
    volatile std::sig_atomic_t waiting = 0;     // the pause waits for its key
    const char *prompt = "";
    int flags_before = 0;
    volatile std::sig_atomic_t flags_wanted = 0; // stdin is to be read blocking
    volatile std::sig_atomic_t flags_taken = 0;  // ... and O_NONBLOCK is off now
} held;

// ---- Signals ----------------------------------------------------------

// Every signal the handlers serve, real-time ones included.
sigset_t handled_signals()
{
    sigset_t set;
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
    return set;
}

// Holds the handled signals back while the main line changes `held`.
class signals_held_back {
public:
    signals_held_back()
    {
        sigset_t set = handled_signals();
        sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~signals_held_back() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    signals_held_back(const signals_held_back &) = delete;
    signals_held_back &operator=(const signals_held_back &) = delete;

private:
    sigset_t before_;
};

void unblock(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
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
// interrupt, quit and suspend. read() returns each key as it comes.
void set_single_keys()
{
    termios one_key = held.modes_before;
    one_key.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    one_key.c_iflag &= ~tcflag_t(IXON);
    one_key.c_cc[VMIN] = 1;
    one_key.c_cc[VTIME] = 0;
    tcsetattr(tty, TCSANOW, &one_key);
    tcflush(tty, TCIFLUSH); // what was typed before the prompt is dropped
}

bool take_modes()
{
    if (!held.modes_taken) {
        if (tcgetattr(tty, &held.modes_before) != 0)
            return false;
        held.modes_taken = 1;
    }
    set_single_keys();
    return true;
}

void take_flags()
{
    if (held.flags_wanted && !held.flags_taken) {
        fcntl(tty, F_SETFL, held.flags_before & ~O_NONBLOCK);
        held.flags_taken = 1;
    }
}

// Puts back whatever is taken. SIGTTOU is held back meanwhile, so that a
// program in the background (killed while suspended) is not stopped by
// the terminal for changing its modes.
void put_back_modes()
{
    if (!held.modes_taken)
        return;
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(tty, TCSANOW, &held.modes_before); // TCSANOW: type-ahead is kept
    held.modes_taken = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void put_back()
{
    int saved_errno = errno;
    put_back_modes();
    if (held.flags_taken) {
        fcntl(tty, F_SETFL, held.flags_before);
        held.flags_taken = 0;
    }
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

// ---- The handlers ------------------------------------------------------

void restore_default_and_raise(int sig)
{
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(sig, &by_default, nullptr);
    unblock(sig);
    std::raise(sig);
}

extern "C" void on_ending_signal(int sig)
{
    put_back();
    restore_default_and_raise(sig); // the program ends here, by sig
}

extern "C" void on_stop_signal(int sig)
{
    int saved_errno = errno;
    struct sigaction ours;
    sigaction(sig, nullptr, &ours);
    put_back();
    restore_default_and_raise(sig); // stopped here until continued
    sigaction(sig, &ours, nullptr);
    errno = saved_errno;
}

// Continued: in the foreground again, the terminal is taken afresh, and a
// pause still waiting shows its prompt again on a line of its own. A shell
// has left the cursor at the start of a line by then ("fg" and a line end);
// the carriage return makes sure of it without an empty line.
extern "C" void on_continue(int)
{
    int saved_errno = errno;
    if (in_foreground()) {
        take_flags();
        if (held.waiting && take_modes()) {
            write_text("\r");
            write_text(held.prompt);
        }
    }
    errno = saved_errno;
}

// Serves each signal that is at its default action; one ignored (as it was
// when the program started) stays ignored. Once installed, the handlers
// stay until the program ends.
void install_handlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    struct sigaction ours = {};
    ours.sa_mask = handled_signals();
    ours.sa_flags = SA_RESTART; // a read the signal interrupts goes on after it
    auto serve = [&](int sig, void (*handler)(int)) {
        struct sigaction before;
        if (sigaction(sig, nullptr, &before) != 0 || before.sa_handler != SIG_DFL ||
            (before.sa_flags & SA_SIGINFO))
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

// Waits up to key_timeout_ms for the next byte of a key; false if none came.
bool next_byte(unsigned char &byte)
{
    for (;;) {
        timeval timeout = {0, key_timeout_ms * 1000};
        int ready = wait_readable(&timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t n = ::read(tty, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1;
    }
}

// Takes the rest of the key whose first byte is `first`: an escape
// sequence (ESC [ ... final, ESC O x, ESC x), or a UTF-8 character.
void take_rest_of_key(unsigned char first)
{
    unsigned char byte;
    if (first == 0x1B) {
        if (!next_byte(byte))
            return; // the Esc key itself
        if (byte == 'O') {
            next_byte(byte);
        } else if (byte == '[') {
            // Parameters and intermediates (0x20 to 0x3F) up to a final
            // byte (0x40 to 0x7E); the Linux console's F1 to F5 are ESC [ [ x.
            for (int length = 0; length < 32 && next_byte(byte); ++length) {
                if (byte == '[' && length == 0) {
                    next_byte(byte);
                    return;
                }
                if (byte >= 0x40 && byte <= 0x7E)
                    return;
            }
        }
        return;
    }
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    while (more-- > 0 && next_byte(byte)) {
    }
}

void read_one_key()
{
    unsigned char first;
    for (;;) {
        ssize_t n = ::read(tty, &first, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) { // made non-blocking again meanwhile
            wait_readable(nullptr);
            continue;
        }
        return; // the end of the input, or the terminal is gone
    }
    take_rest_of_key(first);
}

// A terminal left non-blocking would end every read and the wait at once
// with nothing read; stdin is made blocking for the run, and put back as it
// was when the program ends.
struct blocking_stdin {
    blocking_stdin()
    {
        int flags = fcntl(tty, F_GETFL);
        if (flags == -1 || !(flags & O_NONBLOCK))
            return;
        signals_held_back held_back;
        install_handlers();
        held.flags_before = flags;
        held.flags_wanted = 1;
        take_flags();
    }
    ~blocking_stdin()
    {
        signals_held_back held_back;
        held.flags_wanted = 0;
        put_back();
    }
    blocking_stdin(const blocking_stdin &) = delete;
    blocking_stdin &operator=(const blocking_stdin &) = delete;
} const at_start;

} // namespace

void wait_for_key(const char *prompt)
{
    if (!in_foreground()) {
        say(prompt);
        return;
    }
    bool single_keys;
    {
        signals_held_back held_back;
        install_handlers();
        held.prompt = prompt;
        held.waiting = 1;
        single_keys = take_modes();
    }
    say(prompt);
    if (single_keys)
        read_one_key();
    signals_held_back held_back;
    held.waiting = 0;
    put_back_modes();
}

} // namespace console::terminal
