/*
 * Clears O_NONBLOCK on the terminal and puts the saved flags back, with taken pairing the two.
 */
#include "stdin_flags.h"

#include <fcntl.h>

#include "tty.h"

namespace console::terminal {

held_flags flags;

void take_flags()
{
    if (flags.wanted && !flags.taken) {
        fcntl(tty, F_SETFL, flags.before & ~O_NONBLOCK);
        flags.taken = 1;
    }
}

void put_back_flags()
{
    if (flags.taken) {
        fcntl(tty, F_SETFL, flags.before);
        // wanted stays set, so a later take_flags() clears O_NONBLOCK again.
        flags.taken = 0;
    }
}

} // namespace console::terminal
