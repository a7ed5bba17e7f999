// Handing a byte back to the terminal: the pause reads one byte at a time,
// with a short wait for the next, so it takes from the terminal at most one
// byte that is not part of its key (the `a` after a lone C3, a Latin-1
// letter after Esc). The terminal has no way to unread it, but takes bytes
// back at the end of its input as if typed (TIOCSTI), where the system
// allows it. So:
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
#pragma once

namespace console::terminal {

// Leaves byte, which the pause read but which is not part of its key, for
// the next reader of the terminal, ahead of whatever was typed after it.
// The terminal is in the pause's single-key mode (terminal_modes.h), and
// is left so.
void hand_back_to_terminal(int byte);

} // namespace console::terminal
