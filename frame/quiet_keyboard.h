// The moment of quiet the pause waits for before it takes its key, on
// every system that has a console of its own (the program's terminal on
// POSIX systems, the console on Windows).
//
// A key that comes within that moment of the result was typed before the
// result could be read: a second Enter a moment after the line's, a key
// held down, the rest of a line typed ahead. Taken as the pause's key, it
// would end the program at once, and a window that closes with the
// program (a double-clicked program on Windows, xterm -e, an IDE's
// console) would take the result with it. So what comes then is dropped,
// and the key is taken only once no key has come for quiet_ms; a keyboard
// that never goes quiet keeps the pause waiting so at most quiet_longest_ms,
// after which what came is dropped once more and the next key taken.
#pragma once

namespace console {

inline constexpr int quiet_ms = 300;
inline constexpr int quiet_longest_ms = 1500;

} // namespace console
