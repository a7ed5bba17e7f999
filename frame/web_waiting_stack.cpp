// Where the web page that runs a program (web/wasi.js) keeps the program's
// stack while a read waits for the user: the page unwinds the stack out of
// the read into this room, and winds it back into the read once a line is
// typed (wasm-opt --asyncify). It must lie in the program's own memory,
// where its allocator never reaches. Built only for the web page
// (CONSOLE_WEB): a program under Node.js or a terminal never unwinds.
#include <cstdint>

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
