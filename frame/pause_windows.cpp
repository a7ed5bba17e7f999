// The pause on Windows: the command processor's own "pause", once the
// keyboard has been quiet a moment (quiet_keyboard.h has why). Where stdin
// is a console, what was typed is dropped, the keyboard waited on until no
// key has come for quiet_ms (at most quiet_longest_ms), and what came
// dropped as it came; "pause" then waits for a key pressed after that.
// Where stdin is a file or a pipe, nothing is done: what it holds is no
// typing.
#include "pause.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "quiet_keyboard.h"
#include "stdin_blocking.h"

namespace console {

namespace {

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

} // namespace

bool make_stdin_blocking() { return false; } // a Windows console has no such flag

void pause()
{
    std::fflush(stdout);
    wait_for_quiet_keyboard();
    int status = std::system("pause");
    static_cast<void>(status);
}

} // namespace console
