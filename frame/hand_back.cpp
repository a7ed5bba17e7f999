#include "hand_back.h"

#include <algorithm>
#include <cstring>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "signals.h"
#include "terminal_modes.h"
#include "tty.h"

namespace console::terminal {

namespace {

// How many bytes the terminal holds for the next reader: Linux's line
// discipline holds 4096, and one is kept for a line end.
const int terminal_room = 4095;

// How long typing may go on before what came is taken as all there is,
// and how long a pause in it ends it, in milliseconds.
const int paste_longest_ms = 500;
const int paste_pause_ms = 20;

int typed_ahead()
{
    int count = 0;
    return ioctl(tty, FIONREAD, &count) == 0 ? count : 0;
}

// Puts a byte into the terminal's input as if typed (TIOCSTI), where the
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

// Lets what is being typed (a paste, which comes in pieces) come in until
// it pauses, the terminal is full, or it has gone on too long; returns how
// many bytes the terminal then holds.
int wait_for_paste_to_settle()
{
    int before = -1, now = typed_ahead();
    for (int waited = 0; now != before && now < terminal_room && waited < paste_longest_ms;
         waited += paste_pause_ms) {
        sleep_ms(paste_pause_ms);
        before = now;
        now = typed_ahead();
    }
    return now;
}

// The pause's modes with the terminal's input processing off: a byte
// handed in is taken as it is, and no key of it interrupts or stops.
termios input_processing_off()
{
    termios unprocessed = modes.single_keys;
    unprocessed.c_iflag &= ~tcflag_t(INLCR | IGNCR | ICRNL | PARMRK | ISTRIP | IXOFF | INPCK | BRKINT);
#ifdef IUCLC
    unprocessed.c_iflag &= ~tcflag_t(IUCLC);
#endif
    unprocessed.c_lflag &= ~tcflag_t(ISIG);
    return unprocessed;
}

// Takes out everything the terminal holds and hands it in again after
// byte, which is handed in first; typed were the bytes there before it.
// The probe (byte, handed in once already, first) lands after the typed
// bytes: it is left out where it comes among what is taken out.
void reinject_in_order(unsigned char byte, int typed)
{
    unsigned char held[terminal_room + 1];
    int count = 0;
    for (int ready; count < terminal_room + 1 && (ready = typed_ahead()) > 0;) {
        int wanted = std::min(ready, terminal_room + 1 - count);
        ssize_t n = ::read(tty, held + count, static_cast<std::size_t>(wanted));
        if (n <= 0)
            break;
        count += static_cast<int>(n);
    }
    // What was typed after the byte, then the probe, then anything that
    // came since: the byte goes first, and the probe is not handed twice.
    hand_in(byte);
    bool probe_skipped = false;
    for (int i = 0; i < count; ++i) {
        if (!probe_skipped && i >= typed && held[i] == byte)
            probe_skipped = true;
        else
            hand_in(held[i]);
    }
}

} // namespace

void hand_back_to_terminal(int byte)
{
    int typed = wait_for_paste_to_settle();
    if (typed + 1 > terminal_room)
        return; // no room for the byte: it alone is lost
    signals_held_back held_back; // a handler would find the terminal's modes not the pause's
    termios unprocessed = input_processing_off();
    tcsetattr(tty, TCSANOW, &unprocessed);
    // The byte first, as a probe: if the terminal takes it, it takes the
    // rest too; where it is refused it alone is lost.
    if (hand_in(static_cast<unsigned char>(byte)) && typed > 0)
        reinject_in_order(static_cast<unsigned char>(byte), typed);
    tcsetattr(tty, TCSANOW, &modes.single_keys);
}

} // namespace console::terminal
