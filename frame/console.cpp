#include "console.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iterator>

#ifndef _WIN32
#include <cerrno>
#include <termios.h>
#include <unistd.h>
#endif

namespace console {

namespace {

#ifdef SIGPIPE
// A reader that has gone away (`weekday | head -c 3`) must not kill the
// program with SIGPIPE: the write fails quietly and the run still ends
// with status 0. Set before main, since this file is part of every program.
struct ignore_sigpipe {
    ignore_sigpipe() { std::signal(SIGPIPE, SIG_IGN); }
} const at_start;
#endif

#ifndef _WIN32
const char pause_prompt[] = "Pressione qualquer tecla para continuar . . . ";

// The terminal's modes as they were before the pause, put back on every
// way out, a signal included.
termios saved_modes;

// Signals whose default action ends the program while it waits for the
// key; each puts the terminal back as it was before it takes effect.
const int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

extern "C" void restore_then_die(int sig)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Shows the pause prompt and, when stdin is a terminal, waits for one key
// press there. It reads the terminal itself rather than stdin's buffer, so
// that the rest of a typed line left by the reads does not end the wait.
// The terminal takes single keys before the prompt appears, so a key
// pressed as soon as the prompt is seen counts; keys typed before that are
// dropped, and so is the rest of a key that sends several bytes (an
// arrow, a function key).
void prompt_and_wait()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_modes) != 0) {
        say(pause_prompt);
        return;
    }

    struct sigaction on_signal = {}, before[std::size(ending_signals)];
    on_signal.sa_handler = restore_then_die;
    sigemptyset(&on_signal.sa_mask);
    for (std::size_t i = 0; i < std::size(ending_signals); ++i)
        sigaction(ending_signals[i], &on_signal, &before[i]);

    termios one_key = saved_modes;
    one_key.c_lflag &= ~tcflag_t(ICANON | ECHO);
    one_key.c_cc[VMIN] = 1;
    one_key.c_cc[VTIME] = 0;
    bool single_keys = tcsetattr(STDIN_FILENO, TCSAFLUSH, &one_key) == 0;
    say(pause_prompt);
    if (single_keys) {
        char key;
        while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
        }
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);

    for (std::size_t i = 0; i < std::size(ending_signals); ++i)
        sigaction(ending_signals[i], &before[i], nullptr);
}
#endif

} // namespace

void say(const char *text)
{
    std::printf("%s", text);
    std::fflush(stdout);
}

double shown(float v)
{
    return std::isnan(v) ? std::fabs(double(v)) : double(v);
}

void pause()
{
    std::fflush(stdout);
#ifdef _WIN32
    int status = std::system("pause");
    static_cast<void>(status);
#else
    prompt_and_wait();
    say("\n");
#endif
}

} // namespace console
