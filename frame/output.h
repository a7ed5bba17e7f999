// Writing to the console: a constant text put on the console at once, and
// writes that fail quietly. The lowest layer of the frame: the reads, the
// pause and the facade all write through it.
#pragma once

namespace console {

// Writes a constant text (a prompt or a message) and puts it on the
// console at once, even without a line end and when stdout is a pipe.
void say(const char *text);

} // namespace console
