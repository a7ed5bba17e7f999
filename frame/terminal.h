// The program's own terminal, on POSIX systems: the one-key wait of the
// pause, and everything the program changes of its terminal put back on
// every way out.
//
// The rules, as terminal programs such as less and vim keep them:
//   - The pause waits only at the program's own terminal: stdin is its
//     controlling terminal and the program is in that terminal's
//     foreground. Anywhere else it shows its prompt and goes on.
//   - While it waits, the terminal takes single keys: no Enter, no echo;
//     Ctrl+S and Ctrl+Q are keys too. Keys typed before the prompt, and
//     until the keyboard has been quiet a moment after it
//     (quiet_keyboard.h), are dropped; keys typed after the one key are
//     left for the next reader.
//     A key of several bytes is taken whole, by the rules a terminal sends
//     it by, even when its bytes come in pieces (keys.h has them).
//   - The terminal is put back as it was on every way out: the key, a
//     signal that ends the program (which then ends by that signal, as it
//     would have), and a suspend (Ctrl+Z). Its modes are touched only
//     while the program is in the foreground of its terminal: from the
//     background they belong to whoever has the terminal, and the shell
//     puts its own back when it takes the terminal. Putting the terminal
//     back never stops or blocks the program.
//   - After a real stop, resumed in the foreground, single-key mode is
//     taken afresh and the prompt shown again (on the terminal only: not
//     into a file that stdout was sent to). A stop that never happens (the
//     kernel discards it where no shell could resume the program, as when
//     the program is the first process of its terminal window), one that a
//     SIGCONT cancels as it comes, and a SIGCONT that follows no stop leave
//     the pause as it was.
//   - A signal that was ignored when the program started stays ignored.
//   - Nothing is done for the terminal before it is needed, nor at exit
//     when nothing was changed.
//
// terminal.cpp waits for the key; signals.cpp serves the signals (the
// stops and the ways out); terminal_modes.cpp takes the terminal and puts
// it back, and holds what both share.
#pragma once

namespace console::terminal {

#ifdef _WIN32
// Where stdin is a console, drops what is typed until the keyboard has
// been quiet a moment (quiet_keyboard.h), before the command processor's
// "pause" waits for its key (terminal_windows.cpp). The rest of this file
// is of POSIX systems and WASI.
void wait_for_quiet_keyboard();
#endif

// Shows prompt and, at the program's own terminal, waits for one key.
void wait_for_key(const char *prompt);

// Makes stdin blocking, if another program left it non-blocking, for the
// rest of the run; it is left non-blocking again when the program ends,
// stops or is ended by a signal. Returns whether it was non-blocking.
bool make_stdin_blocking();

} // namespace console::terminal
