// The moment of quiet the pause waits for before it takes its key, on
// every system that has a console of its own (the program's terminal on
// POSIX systems, the console on Windows; the web page keeps the same rule,
// web/console.js).
//
// A key that comes within that moment of the result was typed before the
// result could be read: a second Enter a moment after the line's, a key
// held down, the rest of a line typed ahead. Taken as the pause's key, it
// would end the program at once, and a window that closes with the
// program (a double-clicked program on Windows, xterm -e, an IDE's
// console) would take the result with it. So what comes then is dropped,
// and the key is taken only once no key has come for a moment; a keyboard
// that never goes quiet keeps the pause waiting so at most
// quiet_longest_ms, after which what came is dropped once more and the
// next key taken.
//
// The moment is longer where a key held down cannot be told from keys
// pressed one after another: a terminal sends a held key's repeats as it
// sends keys, the first of them only once the key has been held a while
// (X waits 660 ms, Windows about 500 ms). The moment then lasts
// quiet_repeat_ms, longer than that wait, so that a key held since before
// the result is not taken by its first repeat. Where each key's release
// is known (a Windows console's key events, a browser's), quiet_ms is
// enough, and a key held since before never counts until pressed again.
#pragma once

namespace console {

inline constexpr int quiet_ms = 300;
inline constexpr int quiet_repeat_ms = 700;
inline constexpr int quiet_longest_ms = 1500;

} // namespace console
