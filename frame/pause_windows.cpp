// The pause on Windows: the command processor's own "pause", once the
// keyboard has been quiet a moment (quiet_keyboard.h has why). Where stdin
// is a console, what was typed is dropped, and so is every key pressed
// until no key has been pressed for the moment; a key held down since
// before the result, or since within the moment, is dropped until it is
// let go, however long it repeats. "pause" then takes the first key
// pressed after that. The moment is quiet_repeat_ms: a console that a
// terminal feeds (Wine's, a remote one) reports each key let go as soon as
// pressed, and a held key's repeats as keys. Where stdin is a file or a
// pipe, nothing is done: what it holds is no typing.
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

// The keys held down, by virtual-key code: each a key pressed before the
// result or within the moment of quiet, not let go since.
struct held_keys {
    bool down[256] = {};

    // The keys held down as the result comes, where the system says so
    // (the mouse's buttons left out). GetAsyncKeyState is user32's, which
    // no other part of a program needs: it is loaded here, at the pause,
    // so that no run loads it at its start.
    void take_the_keyboards()
    {
        HMODULE user32 = LoadLibraryW(L"user32.dll");
        if (user32 == nullptr)
            return;
        using key_state = SHORT(WINAPI *)(int);
        auto state = reinterpret_cast<key_state>(
            reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetAsyncKeyState")));
        for (int vk = 0x07; state != nullptr && vk < 256; ++vk)
            down[vk] = (state(vk) & 0x8000) != 0;
        FreeLibrary(user32);
    }
    bool any() const
    {
        for (bool d : down)
            if (d)
                return true;
        return false;
    }
    void clear()
    {
        for (bool &d : down)
            d = false;
    }
};

// How long a held key may go without repeating before it is taken as let
// go (its release lost, say by a change of focus): a held key repeats many
// times a second.
const DWORD lost_release_ms = 1000;

void wait_for_quiet_keyboard()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode))
        return;
    held_keys held;
    held.take_the_keyboards();
    const ULONGLONG began = GetTickCount64();
    ULONGLONG last = began; // when a key was last pressed
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const ULONGLONG ends = std::min(last + quiet_repeat_ms, began + quiet_longest_ms);
        const bool quiet = now >= ends;
        if (quiet && !held.any())
            return; // "pause" takes the next key pressed
        DWORD wait = quiet ? lost_release_ms : static_cast<DWORD>(ends - now);
        if (WaitForSingleObject(in, wait) != WAIT_OBJECT_0) {
            if (quiet)
                held.clear(); // a held key repeats: these were let go unseen
            continue;
        }
        INPUT_RECORD record;
        DWORD count = 0;
        if (!PeekConsoleInputW(in, &record, 1, &count) || count == 0)
            continue;
        if (record.EventType == KEY_EVENT) {
            const KEY_EVENT_RECORD &key = record.Event.KeyEvent;
            const int vk = key.wVirtualKeyCode & 0xFF;
            if (key.bKeyDown && !held.down[vk] && quiet)
                return; // a key pressed after the moment: the pause's, left for it
            if (key.bKeyDown && !held.down[vk]) {
                held.down[vk] = true;
                last = GetTickCount64();
            } else if (!key.bKeyDown) {
                held.down[vk] = false;
            }
        }
        // Dropped: a key of the moment, a held key's repeat or its release,
        // a click, a change of focus.
        ReadConsoleInputW(in, &record, 1, &count);
    }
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
