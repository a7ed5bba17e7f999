// The program's own terminal, on POSIX systems: the one-key wait of the
// pause, and everything the program changes of its terminal put back on
// every way out.
//
// The rules, as terminal programs such as less and vim keep them:
//   - The pause waits only at the program's own terminal: stdin is its
//     controlling terminal and the program is in that terminal's
//     foreground. Anywhere else it shows its prompt and goes on.
//   - While it waits, the terminal takes single keys: no Enter, no echo;
//     Ctrl+S and Ctrl+Q are keys too. Keys typed before the prompt are
//     dropped; keys typed after the one key are left for the next reader.
//     A key of several bytes (an arrow's escape sequence, an accented
//     letter) is taken whole, even when its bytes come in pieces.
//   - The terminal is put back as it was on every way out: the key, a
//     signal that ends the program (which then ends by that signal, as it
//     would have), and a suspend (Ctrl+Z). On resume in the foreground
//     the single-key mode is taken afresh and the prompt shown again.
//     Putting it back never stops or blocks the program.
//   - A signal that was ignored when the program started stays ignored.
//   - A terminal left non-blocking by another program is read as a
//     blocking one, and left non-blocking again when the program ends.
#pragma once

namespace console::terminal {

// Shows prompt and, at the program's own terminal, waits for one key.
void wait_for_key(const char *prompt);

} // namespace console::terminal
