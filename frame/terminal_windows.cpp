// The moment of quiet before the pause on Windows, where the pause is the
// command processor's own "pause" (quiet_keyboard.h has why). Where stdin
// is a console, what was typed is dropped, the keyboard waited on until no
// key has come for quiet_ms (at most quiet_longest_ms), and what came
// dropped as it came; "pause" then waits for a key pressed after that. Where
// stdin is a file or a pipe, nothing is done: what it holds is no typing.
#include "terminal.h"

#include <algorithm>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "quiet_keyboard.h"

namespace console::terminal {

void wait_for_quiet_keyboard()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode))
        return;
    FlushConsoleInputBuffer(in);
    const ULONGLONG began = GetTickCount64();
    // The console's input is signalled while it holds anything: a key
    // pressed or let go, a click, a change of focus.
    for (ULONGLONG waited = 0; waited < quiet_longest_ms; waited = GetTickCount64() - began) {
        DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(quiet_ms, quiet_longest_ms - waited));
        if (WaitForSingleObject(in, wait) != WAIT_OBJECT_0)
            break;
        FlushConsoleInputBuffer(in);
    }
    // Nothing is dropped after the loop: it ends once quiet, or right after
    // a drop, and a key pressed after that is the one "pause" waits for.
}

} // namespace console::terminal
