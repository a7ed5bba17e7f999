// The pause on WASI, which has no terminal control and no signals: no
// single-key mode to take and nothing to put back. At a terminal the pause
// waits for the user, for one byte: a browser's console (web/console.js)
// gives one key for it, a terminal under Node.js the first byte of a line
// once Enter is pressed. What was typed before the prompt and is already
// read in is dropped first, but nothing that would have to be waited for:
// after Ctrl+D in the middle of a line, the line ends there. Anywhere else
// it shows its prompt and goes on, as on other systems.
#include "pause.h"

#include <cerrno>
#include <cstdio>

#include <stdio_ext.h>
#include <unistd.h>

#include "input.h"
#include "output.h"
#include "stdin_blocking.h"

namespace console {

namespace {

// The pause's read is of this many bytes, and no other read of the program
// is: web/console.js (PAUSE_READ) takes a read of this size for the
// pause's, which waits for one key. Every other read of stdin goes through
// the C library's buffer (below), thousands of bytes at a time.
constexpr std::size_t pause_read = 1;

// Standard input is read into a buffer that holds a whole line of a
// terminal (4096 bytes on Linux, 1024 on macOS), so that a line typed
// ahead is read in whole and dropped whole; the C library's own holds 1024.
// Set before main, before anything is read.
struct whole_lines {
    static constexpr std::size_t line = 4096;
    char buffer[line + 8]; // and the C library's room to put back a byte
    whole_lines() { std::setvbuf(stdin, buffer, _IOFBF, sizeof buffer); }
} at_start;

// Drops what was typed ahead and is read in already: the character the
// last read stopped at, and what the C library holds, but nothing it
// would have to wait for.
void drop_typed_ahead()
{
    input &in = standard_input();
    in.discard_given_back();
    while (__freadahead(stdin) > 0 && in.get() != EOF) {
    }
}

} // namespace

bool make_stdin_blocking() { return false; } // WASI reads block

void pause()
{
    std::fflush(stdout);
    say(pause_prompt);
    if (isatty(STDIN_FILENO)) {
        drop_typed_ahead();
        unsigned char key[pause_read];
        while (::read(STDIN_FILENO, key, sizeof key) < 0 && errno == EINTR) {
        }
    }
    say("\n");
}

} // namespace console
