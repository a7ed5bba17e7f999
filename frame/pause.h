// The closing pause: everything printed put on the console, then a wait
// for one key, so that a window that closes with the program leaves the
// result on the screen until it has been read. Each system has its own
// (docs/pause.md has them whole):
//   - Windows (pause_windows.cpp): the command processor's own "pause",
//     once the keyboard has been quiet a moment (quiet_keyboard.h);
//   - WASI (pause_wasi.cpp), which has no terminal control: the prompt,
//     then at a terminal one byte;
//   - POSIX systems (pause_posix.cpp): the prompt, then at the program's
//     own terminal one key, taken as terminal programs such as less and
//     vim take keys:
//       - it waits only at the program's own terminal: stdin is its
//         controlling terminal and the program is in that terminal's
//         foreground. Anywhere else it shows its prompt and goes on;
//       - while it waits, the terminal takes single keys: no Enter, no
//         echo; Ctrl+S and Ctrl+Q are keys too. Keys typed before the
//         prompt, and until the keyboard has been quiet a moment after it,
//         are dropped; keys typed after the one key are left for the next
//         reader. A key of several bytes is taken whole, by the rules a
//         terminal sends it by, even when its bytes come in pieces (keys.h);
//       - the terminal is put back as it was on every way out: the key, a
//         signal that ends the program (which then ends by that signal, as
//         it would have), and a suspend (Ctrl+Z). Its modes are touched
//         only while the program is in the foreground of its terminal:
//         from the background they belong to whoever has the terminal, and
//         the shell puts its own back when it takes the terminal. Putting
//         the terminal back never stops or blocks the program;
//       - after a real stop, resumed in the foreground, single-key mode is
//         taken afresh and the prompt shown again (on the terminal only).
//         A stop that never happens (the kernel discards it where no shell
//         could resume the program), one that a SIGCONT cancels as it
//         comes, and a SIGCONT that follows no stop leave the pause as it
//         was;
//       - a signal that was ignored when the program started stays
//         ignored;
//       - nothing is done for the terminal before it is needed, nor at
//         exit when nothing was changed.
//     pause_posix.cpp waits for the key; signals.cpp serves the signals;
//     terminal_modes.cpp, stdin_flags.cpp and pause_state.cpp hold what
//     the terminal was and what the pause has made of it; hand_back.cpp
//     leaves a byte read past the key for the next reader.
#pragma once

namespace console {

// What the pause shows where it is the frame's own (not on Windows).
inline constexpr char pause_prompt[] = "Pressione qualquer tecla para continuar . . . ";

// The pause step, then the line end where the prompt is the frame's.
void pause();

} // namespace console
