// Running one command once: its input on its standard input, then closed,
// what it writes to its standard output kept, within a time limit. Never
// through a shell: the words reach the program as given. Whatever it
// starts goes with it: a process group on POSIX systems, a job object on
// Windows, ended with the command, at the time limit, past the most output
// taken, and when the user presses Ctrl+C (after which conferir ends too,
// by SIGINT: status 130).
#pragma once

#include <cstddef>

#include "text.h"

namespace conferir {

struct outcome {
    enum class how {
        ended,      // by itself: status is its exit status
        signaled,   // by a signal (status), or on Windows a crash (status, its code)
        timed_out,  // still running at the time limit
        too_much,   // wrote more than the most output taken
        not_run     // could not be started: why says so
    };
    how ended = how::ended;
    int status = 0;
    string out; // what it wrote to its standard output
    string errors; // the last of what it wrote to its standard error
    bool waiting = false; // timed out, none of its processes running: waiting (for input, say)
    bool sleeping = false; // ... in a sleep, as far as the system tells
    bool waiting_known = true; // ... where the system tells
    bool waited_at_end = false; // ended by conferir: its dialogue written, it only waited
    std::size_t late_prompt = 0; // at a terminal: the read (from 1) it waited for, nothing written before
    string why;
};

// How long the system's own commands may take, in seconds: the exercise's
// program on a case, the command processor's pause asked for its text.
// Far more than they take, even under an emulator on a loaded machine.
inline constexpr double own_seconds = 60;

// How much of the end of a run's standard error is kept, in bytes.
inline constexpr std::size_t errors_kept = 4096;

// The most output a run may write, in bytes.
inline constexpr std::size_t most_output = 1 << 20;

// A command still running at its time limit that has used less of the
// processor than this share of the time was waiting (for a key, say): one
// that works takes what it is given, which on a loaded machine may be far
// from all of it, but is more than this unless ten others want each core.
inline constexpr double waiting_share = 0.1;

// How long a command that has written as much as its dialogue holds may
// wait, blocked and writing nothing more, before it is ended as done: its
// pause is then a wait without text (a sleep, a second key). Seconds.
inline constexpr double quiet_at_end = 1.0;

// What conferir knows of the dialogue a solution should have, to run it
// as a user at a console meets it.
struct dialogue_facts {
    // The characters other than spaces and line ends its whole dialogue
    // holds: a solution that has written as many and then waits
    // quiet_at_end, none of its processes running, is done (where the
    // system tells).
    std::size_t characters = 0;
    // The exercise's reads, each after its prompt. Where the system has
    // terminals of its own and the input can be typed, the solution runs
    // at one, each line typed once it waits for it; one that waits for a
    // read with nothing written since the last line (its prompt after its
    // read) is told (late_prompt): for the first read, and for each where
    // each read's numbers are a line of their own. What it writes to its
    // standard error just before it waits for a line is its prompt (a
    // Python's input() writes it there at a terminal), and goes with its
    // output, as at a console.
    std::size_t reads = 0;
};

// Runs argv (argv[0] found on the PATH as the system finds commands) with
// input, for at most seconds; with facts, as they say.
outcome run(const list<string> &argv, const string &input, double seconds,
            const dialogue_facts *facts = nullptr);

// Why the command whose first word is command cannot be started, in a
// sentence for the user; "" where it can (as far as can be told before it
// is: the file may still turn out to be no program).
string cannot_start(const string &command);

#ifdef _WIN32
// Windows: the option by which conferir starts itself to type Enter on the
// console of a solution (the process id after it), and what it does then.
inline constexpr char typist_option[] = "--tecla-no-console-de";
int type_a_key(unsigned long pid);
#endif

// conferir's own command line, its words in UTF-8 (on Windows read again
// as the system holds it, not in the console's code page).
list<string> arguments(int argc, char **argv);

// Where conferir itself is: the folder of the exercises' programs.
string own_folder(const char *argv0);

// The name of the program file of an exercise's program in that folder.
string program_path(const string &folder, const string &name);

// Whether a path names a file that exists.
bool exists(const string &path);

// What the exercises' programs write for their pause where their input is
// a pipe: the command processor's own text on Windows (asked of it),
// the frame's prompt and a line end elsewhere.
string pause_text();

} // namespace conferir
