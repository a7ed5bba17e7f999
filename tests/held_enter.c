/* A key held down at a Windows console, as its keyboard reports it: types a
 * date into the console it runs in, holds the Enter that ends it down, its
 * repeats coming every 33 ms for 2.5 s, and then lets it go. Written into
 * the console's input as its keyboard would (WriteConsoleInput), from a
 * program that shares the console with the one that reads the date
 * (pause_wine.py starts both: cmd /c "start /b held_enter.exe &
 * weekday.exe"). The Enter's repeats come while the program pauses. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static void key(HANDLE in, WORD vk, WCHAR ch, BOOL down)
{
    INPUT_RECORD record = {0};
    DWORD written;
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = vk;
    record.Event.KeyEvent.wVirtualScanCode = (WORD)MapVirtualKeyW(vk, 0);
    record.Event.KeyEvent.uChar.UnicodeChar = ch;
    WriteConsoleInputW(in, &record, 1, &written);
}

int main(void)
{
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            NULL, OPEN_EXISTING, 0, NULL);
    if (in == INVALID_HANDLE_VALUE)
        return 1;
    for (const char *c = "15/3/2008"; *c != '\0'; ++c) {
        WORD vk = (WORD)(VkKeyScanW((WCHAR)*c) & 0xFF);
        key(in, vk, (WCHAR)*c, TRUE);
        key(in, vk, (WCHAR)*c, FALSE);
    }
    key(in, VK_RETURN, L'\r', TRUE);
    Sleep(500); /* before the first repeat */
    for (int held = 500; held < 3000; held += 33) {
        key(in, VK_RETURN, L'\r', TRUE);
        Sleep(33);
    }
    key(in, VK_RETURN, L'\r', FALSE);
    return 0;
}
