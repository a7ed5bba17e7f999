#include "pause_state.h"

#include <cerrno>

#include "stdin_flags.h"
#include "terminal_modes.h"
#include "tty.h"

namespace console::terminal {

held_pause pausing;

void put_back()
{
    int saved_errno = errno;
    put_back_modes();
    put_back_flags();
    errno = saved_errno;
}

// After a real stop the prompt is shown again on a line of its own (a
// shell has left the cursor at the start of a line by then, "fg" and a
// line end; the carriage return makes sure of it without an empty line),
// on the terminal only, not into a file that stdout was sent to.
void take_again(bool after_stop)
{
    if (!in_foreground())
        return;
    take_flags();
    if (pausing.waiting && take_modes(after_stop, pausing.quiet) && after_stop) {
        pausing.stops = pausing.stops + 1;
        if (pausing.prompt_shown) {
            write_text("\r");
            write_text(pausing.prompt);
        }
    }
}

} // namespace console::terminal
