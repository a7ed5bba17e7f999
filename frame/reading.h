// How a read works through its scanf format: the frame reads the
// characters itself (input.h), so that every C library reads the same
// characters with the same result. reading.cpp has the rules.
#pragma once

#include "input.h"

namespace console {

// One read with a scanf format whose conversions are %d and %f, filling
// targets (an int or a float each, in the format's order) from left to
// right from in. It stops at the first conversion or literal character
// that does not match.
void read_from(input &in, const char *format, void *const *targets);

// The same read from standard input: what console::read does, once the
// format has been checked against its variables (console.h).
void read_into(const char *format, void *const *targets);

} // namespace console
