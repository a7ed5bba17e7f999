// The pause at the program's own terminal, on POSIX systems (pause.h has
// the rules): the prompt, then one key read whole, a byte read past it
// handed back to the terminal.
#include "pause.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include "hand_back.h"
#include "keys.h"
#include "output.h"
#include "pause_state.h"
#include "quiet_keyboard.h"
#include "signals.h"
#include "stdin_blocking.h"
#include "stdin_flags.h"
#include "terminal_modes.h"
#include "tty.h"

namespace console::terminal {

namespace {

// How long the rest of a key of several bytes may take to arrive after its
// first byte, in milliseconds: an escape sequence or a UTF-8 character
// typed as one key comes within a few; a person typing two keys takes longer.
const int key_timeout_ms = 100;

// How often a stop held back for the pause is looked for while it waits,
// in milliseconds: a person does not notice the wait.
const int stop_check_ms = 40;

// What a wait for the terminal found.
enum class found {
    something,  // there is something to read
    nothing,    // time ran out, the pause was stopped or the program is in the background
    no_terminal // the terminal is gone
};

// Waits until the terminal has something to read, for at most timeout_ms
// (-1: for as long as it takes), serving a stop asked for meanwhile.
found wait_readable(int timeout_ms)
{
    const std::sig_atomic_t stops = pausing.stops;
    for (int left = timeout_ms;;) {
        int slice = left < 0 || left > stop_check_ms ? stop_check_ms : left;
        timeval timeout = {0, slice * 1000};
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(tty, &readable);
        int ready = select(tty + 1, &readable, nullptr, nullptr, &timeout);
        if (ready > 0)
            return found::something;
        if (ready < 0 && errno != EINTR)
            return found::no_terminal;
        serve_pending_stop();
        if (pausing.stops != stops || !in_foreground())
            return found::nothing;
        if (left >= 0 && (left -= slice) <= 0)
            return found::nothing;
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
        found ready = wait_readable(-1);
        if (ready == found::no_terminal)
            return -1;
        if (ready == found::nothing)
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
    const std::sig_atomic_t stops = pausing.stops;
    for (;;) {
        if (wait_readable(key_timeout_ms) != found::something || pausing.stops != stops)
            return keys::none;
        unsigned char byte;
        ssize_t n = ::read(tty, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n == 1 ? byte : keys::none;
    }
}

std::int64_t now_ms()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Drops what comes until the keyboard has been quiet for a moment after
// the prompt (quiet_keyboard.h: a terminal sends a held key's repeats as
// keys, so the moment is quiet_repeat_ms), at most quiet_longest_ms. A
// stop since the prompt (stops_at_prompt: the count of stops then) ends
// the moment: nobody holds a key across a stop and fg, so the first key
// after fg counts, whether the stop came in the moment or before it began. The terminal is in the modes of that moment,
// taken with the prompt (a read returns at once what there is); the wait
// for each byte is cut in slices that serve a stop as they come, so that
// Ctrl+Z stops the program as fast as at the key. Then the modes of one
// key each.
void wait_for_quiet(std::sig_atomic_t stops_at_prompt)
{
    std::int64_t began = now_ms(), last = began;
    for (;;) {
        if (pausing.stops != stops_at_prompt)
            break; // stopped and resumed: the next key counts
        if (!in_foreground()) {
            if (!stop_for_background_read())
                break;
            continue;
        }
        std::int64_t now = now_ms();
        std::int64_t left = std::min(last + quiet_repeat_ms, began + quiet_longest_ms) - now;
        if (left <= 0)
            break; // quiet, or never quiet for the longest moment
        found ready = wait_readable(static_cast<int>(left));
        if (pausing.stops != stops_at_prompt)
            break; // stopped and resumed: the next key counts
        if (ready == found::no_terminal)
            break;
        if (ready == found::nothing)
            continue;
        unsigned char dropped[256];
        ssize_t n = ::read(tty, dropped, sizeof dropped);
        if (n > 0)
            last = now_ms();
        else if (n < 0 && errno == EAGAIN && make_stdin_blocking())
            continue;
        else if (n == 0 || errno != EINTR)
            break; // the terminal hung up
    }
    {
        // What was typed in the moment is dropped; after a stop, what came
        // before it was dropped when the terminal was taken again, and what
        // is there now was typed after fg: kept, the key it may be.
        signals_held_back held_back;
        pausing.quiet = 0;
        take_modes(pausing.stops == stops_at_prompt, false);
    }
}

void read_one_key()
{
    for (;;) {
        int first = first_byte();
        if (first < 0)
            return;
        const std::sig_atomic_t stops = pausing.stops;
        int extra = keys::take_rest(first, next_byte);
        if (pausing.stops != stops)
            continue; // stopped in the middle of the key: wait for a key anew
        if (extra != keys::none)
            hand_back_to_terminal(extra);
        return;
    }
}

void put_back_at_exit()
{
    signals_held_back held_back;
    flags.wanted = 0;
    put_back_flags();
}

// Shows prompt and, at the program's own terminal, waits for one key.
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
        pausing.prompt = prompt;
        pausing.prompt_shown = isatty(STDOUT_FILENO);
        pausing.waiting = 1;
        pausing.quiet = 1; // the keyboard is to be quiet a moment first
        single_keys = take_modes(true, true);
    }
    const std::sig_atomic_t stops_at_prompt = pausing.stops;
    hold_stops(mask_before);
    say(prompt);
    if (single_keys) {
        wait_for_quiet(stops_at_prompt);
        read_one_key();
    }
    {
        signals_held_back held_back;
        pausing.waiting = 0;
        put_back_modes();
    }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

} // namespace

} // namespace console::terminal

namespace console {

bool make_stdin_blocking()
{
    using namespace terminal;
    int before = fcntl(tty, F_GETFL);
    if (before == -1 || !(before & O_NONBLOCK))
        return false;
    install_handlers();
    signals_held_back held_back;
    if (!flags.wanted)
        std::atexit(put_back_at_exit);
    flags.before = before;
    flags.wanted = 1;
    take_flags();
    return true;
}

void pause()
{
    std::fflush(stdout);
    terminal::wait_for_key(pause_prompt);
    say("\n");
}

} // namespace console
