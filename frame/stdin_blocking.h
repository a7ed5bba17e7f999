// A terminal that another program left non-blocking (O_NONBLOCK) is read
// as a blocking one: a read that finds nothing there yet asks for this.
// Each system's pause defines it (pause_posix.cpp, pause_wasi.cpp,
// pause_windows.cpp), since the flags it changes are put back on every way
// out of the program, as the terminal's modes are.
#pragma once

namespace console {

// Makes stdin blocking, if another program left it non-blocking, for the
// rest of the run; it is left non-blocking again when the program ends,
// stops or is ended by a signal. Returns whether it was non-blocking:
// false where a system has no such flag.
bool make_stdin_blocking();

} // namespace console
