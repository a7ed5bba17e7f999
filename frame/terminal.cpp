// The pause's wait for its key at the program's own terminal (terminal.h
// has the rules): the key read whole, a byte read past it handed back.
#include "terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>

#include "console.h"
#include "keys.h"
#include "quiet_keyboard.h"
#include "signals.h"
#include "terminal_modes.h"

namespace console::terminal {

namespace {

// How long the rest of a key of several bytes may take to arrive after its
// first byte, in milliseconds: an escape sequence or a UTF-8 character
// typed as one key comes within a few; a person typing two keys takes longer.
const int key_timeout_ms = 100;

// How often a stop held back for the pause is looked for while it waits,
// in milliseconds: a person does not notice the wait.
const int stop_check_ms = 40;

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
// input or when the terminal is gone. From the background the program
// stops until it is in the foreground again (signals.h).
int first_byte()
{
    for (;;) {
        if (!in_foreground()) {
            if (!stop_for_background_read())
                return -1;
            continue;
        }
        int ready = wait_readable(-1);
        if (ready < 0)
            return -1;
        if (ready == 0)
            continue;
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
    signals_held_back held_back; // a handler would find the terminal's modes not the pause's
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

std::int64_t now_ms()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Drops what comes until the keyboard has been quiet for a moment after
// the prompt (quiet_keyboard.h), a moment more after a resume. The
// terminal times the quiet itself, in the modes of that moment, taken
// with the prompt: a read returns what comes, or nothing once the moment
// has passed. Then the modes of one key each.
void wait_for_quiet()
{
    for (std::int64_t began = now_ms();;) {
        const std::sig_atomic_t stops = held.stops;
        serve_pending_stop();
        if (!in_foreground()) {
            if (!stop_for_background_read())
                break;
            continue;
        }
        unsigned char dropped[256];
        ssize_t n = ::read(tty, dropped, sizeof dropped);
        if (held.stops != stops)
            began = now_ms();
        if (n == 0)
            break; // quiet
        if (n < 0 && errno == EAGAIN && make_stdin_blocking())
            continue;
        if ((n < 0 && errno != EINTR) || now_ms() - began >= quiet_longest_ms)
            break;
    }
    {
        signals_held_back held_back;
        held.quiet = 0;
        take_modes(true);
    }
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
    sigset_t mask_before;
    change_blocked(SIG_UNBLOCK, SIGCONT, &mask_before); // a parent may have left it blocked
    bool single_keys;
    {
        signals_held_back held_back;
        held.prompt = prompt;
        held.prompt_shown = isatty(STDOUT_FILENO);
        held.waiting = 1;
        held.quiet = 1; // the keyboard is to be quiet a moment first
        single_keys = take_modes(true);
    }
    hold_stops(mask_before);
    say(prompt);
    if (single_keys) {
        wait_for_quiet();
        read_one_key();
    }
    {
        signals_held_back held_back;
        held.waiting = 0;
        put_back_modes();
    }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

} // namespace console::terminal
