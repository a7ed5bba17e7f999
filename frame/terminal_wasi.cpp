// The pause on WASI, which has no terminal control and no signals: no
// single-key mode to take and nothing to put back. At a terminal the pause
// waits for the user, for one byte: a browser's console (web/) gives one
// key for it, a terminal under Node.js the first byte of a line once Enter
// is pressed. What was typed before the prompt and is already read in is
// dropped first, but nothing that would have to be waited for: after
// Ctrl+D in the middle of a line, the line ends there. Anywhere else it
// shows its prompt and goes on, as on other systems.
#include "terminal.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <stdio_ext.h>
#include <unistd.h>

#include "console.h"
#include "reading.h"

namespace console::terminal {

namespace {

// Standard input is read into a buffer that holds a whole line of a
// terminal (4096 bytes on Linux, 1024 on macOS), so that a line typed
// ahead is read in whole and dropped whole; the C library's own holds 1024.
// Set before main, before anything is read.
struct whole_lines {
    static constexpr std::size_t line = 4096;
    char buffer[line + 8]; // and the C library's room to put back a byte
    whole_lines() { std::setvbuf(stdin, buffer, _IOFBF, sizeof buffer); }
} at_start;

bool held_by_the_c_library() { return __freadahead(stdin) > 0; }

} // namespace

void wait_for_key(const char *prompt)
{
    say(prompt);
    if (!isatty(STDIN_FILENO))
        return;
    drop_typed_ahead(held_by_the_c_library);
    unsigned char key;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
}

bool make_stdin_blocking() { return false; } // WASI reads block

} // namespace console::terminal

// Where a web page that runs the program (web/console.js) keeps its stack
// while a read waits for the user: the page unwinds the stack out of the
// read into this room, and winds it back into the read once a line is
// typed (wasm-opt --asyncify). It must lie in the program's own memory,
// where its allocator never reaches. Unused anywhere else.
namespace {
alignas(16) unsigned char waiting_stack[32768];
}

extern "C" __attribute__((export_name("console_waiting_stack"))) void *console_waiting_stack()
{
    return waiting_stack;
}

extern "C" __attribute__((export_name("console_waiting_stack_size"))) std::uint32_t
console_waiting_stack_size()
{
    return sizeof waiting_stack;
}
