// The dialogue of an exercise's source built again inside conferir
// (console.h beside this file): its prompts and results kept in conferir's
// memory, its reads taken from a case's input (model.cpp). Named apart from
// the frame's own console::say and console::pause, which conferir links too.
#pragma once

namespace console {
inline namespace model {

void say(const char *text);
// One read: the variables of targets are a float, a double or a long
// double each, as kinds says ('f', 'l', 'L').
void read_into_model(const char *format, void *const *targets, const char *kinds);
// One result line, its arguments each as a long double.
void print_line(const char *format, const long double *args, int count);
void pause();

} // namespace model
} // namespace console
