// The characters of the reads, from a text or from standard input.
#include "input.h"

#include <cerrno>
#include <cstdio>

#include "stdin_blocking.h"

namespace console {

namespace {

// A character of standard input, or EOF. A terminal another program left
// non-blocking is read blocking (stdin_blocking.h).
int next_of_stdin()
{
    for (;;) {
        int c = std::getc(stdin);
        if (c != EOF || !std::ferror(stdin) || errno != EAGAIN || !make_stdin_blocking())
            return c;
        std::clearerr(stdin);
    }
}

constinit input stdin_input;

} // namespace

int input::next()
{
    if (text_ == nullptr)
        return next_of_stdin();
    return text_ != end_ ? static_cast<unsigned char>(*text_++) : EOF;
}

int input::get()
{
    if (back_ != nothing) {
        int c = back_;
        back_ = nothing;
        return c;
    }
    if (ended_)
        return EOF;
    int c = next();
    ended_ = c == EOF;
    return c;
}

input &standard_input() { return stdin_input; }

} // namespace console
