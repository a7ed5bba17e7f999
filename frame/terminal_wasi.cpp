// The pause on WASI, which has no terminal control and no signals: no
// single-key mode to take and nothing to put back. At a terminal the pause
// waits for the user, for one byte: a browser's console (web/) gives one
// key for it, a terminal under Node.js the first byte of a line once Enter
// is pressed. Anywhere else it shows its prompt and goes on, as on other
// systems.
#include "terminal.h"

#include <cerrno>

#include <unistd.h>

#include "console.h"
#include "reading.h"

namespace console::terminal {

void wait_for_key(const char *prompt)
{
    say(prompt);
    if (!isatty(STDIN_FILENO))
        return;
    drop_rest_of_line(); // typed before the prompt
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

extern "C" __attribute__((export_name("console_waiting_stack_size"))) unsigned long
console_waiting_stack_size()
{
    return sizeof waiting_stack;
}
