// Running a command on POSIX systems (run.h): a fork and exec, never a
// shell, in a process group of its own, which is ended with the command.
#include "run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "pause.h"

namespace conferir {

namespace {

// Ctrl+C (and the other signals that end a program) while a command runs:
// the handler says so through a pipe the wait watches; the command's group
// is ended, and then conferir ends by the same signal.
int interrupted[2] = {-1, -1};
volatile std::sig_atomic_t interrupt_signal = 0;

extern "C" void on_interrupt(int sig)
{
    interrupt_signal = sig;
    int saved = errno;
    char byte = 1;
    ssize_t written = ::write(interrupted[1], &byte, 1);
    static_cast<void>(written);
    errno = saved;
}

void close_on_exec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

void watch_interrupts()
{
    if (interrupted[0] != -1)
        return;
    if (pipe(interrupted) != 0)
        return;
    for (int fd : interrupted) {
        close_on_exec(fd);
        fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    std::signal(SIGPIPE, SIG_IGN); // a command that does not read all its input
    struct sigaction served = {};
    served.sa_handler = on_interrupt;
    sigemptyset(&served.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before;
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(sig, &served, nullptr);
    }
}

// Ends the command's group, then conferir by the signal that came.
[[noreturn]] void end_by_interrupt(pid_t group)
{
    kill(-group, SIGKILL);
    waitpid(group, nullptr, 0);
    int sig = interrupt_signal;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    std::_Exit(128 + sig);
}

double seconds_now()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Whether a process of the group is running (or ready to run), as the
// system's /proc tells each process's state: 1 if so, 0 if every one is
// blocked (in a read, a sleep, a wait), -1 where there is no /proc to tell.
int group_running(pid_t group)
{
    DIR *processes = opendir("/proc");
    if (processes == nullptr)
        return -1;
    bool found = false, running = false;
    while (const dirent *each = readdir(processes)) {
        string name = each->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != string::npos)
            continue;
        char text[512];
        int fd = open(("/proc/" + name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ssize_t n = ::read(fd, text, sizeof text - 1);
        close(fd);
        if (n <= 0)
            continue;
        text[n] = '\0';
        // "pid (name) state ppid pgrp ...": the name may hold anything, so
        // the fields are read from its last parenthesis.
        string stat(text, static_cast<std::size_t>(n));
        std::size_t close_paren = stat.rfind(')');
        if (close_paren == string::npos || close_paren + 2 >= stat.size())
            continue;
        // The state, the parent, the group.
        const char *field = text + close_paren + 2, *end = nullptr;
        char state = *field++;
        number_of(field, &end);
        if (end == field)
            continue;
        field = end;
        long its_group = static_cast<long>(number_of(field, &end));
        if (end == field)
            continue;
        if (its_group != group)
            continue;
        found = true;
        running = running || state == 'R';
    }
    closedir(processes);
    return found ? running : -1;
}

// Whether the group's first process, the command itself, is blocked in a
// sleep, as /proc tells where in the system it waits.
bool group_sleeping(pid_t group)
{
    char where[128] = {};
    int fd = open(("/proc/" + decimal(static_cast<int>(group)) + "/wchan").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t n = ::read(fd, where, sizeof where - 1);
    close(fd);
    return n > 0 && std::strstr(where, "sleep") != nullptr;
}

// Whether a command at its time limit is waiting, not working: none of its
// processes runs, looked at a few times over a moment (a loop on a busy
// machine waits for a processor, and is counted running all the same).
// 1 waiting, 0 working, -1 where /proc cannot tell.
int waiting_at_limit(pid_t group)
{
    int running = -1;
    for (int look = 0; look < 10 && running != 1; ++look) {
        int now = group_running(group);
        if (now == -1)
            return -1;
        running = now;
        timespec moment = {0, 20 * 1000 * 1000};
        nanosleep(&moment, nullptr);
    }
    return running == 0 ? 1 : 0;
}

// The program a command's first word names, found as a shell finds it: a
// word with a slash as it stands, any other in the folders of the PATH
// (where there is none, /bin and /usr/bin), the first that holds a file of
// that name that may be run. "" with why set where there is none.
string find_program(const string &word, int &why)
{
    why = ENOENT;
    auto usable = [&](const string &path) {
        if (!exists(path))
            return false;
        if (access(path.c_str(), X_OK) == 0)
            return true;
        why = EACCES; // found, but not to be run: the search goes on, as a shell's does
        return false;
    };
    if (word.find('/') != string::npos)
        return usable(word) ? word : "";
    const char *path = std::getenv("PATH");
    string rest = path != nullptr ? path : "/bin:/usr/bin";
    for (;;) {
        std::size_t colon = rest.find(':');
        string folder = rest.substr(0, colon);
        string candidate = (folder.empty() ? "." : folder) + "/" + word;
        if (!word.empty() && usable(candidate))
            return candidate;
        if (colon == string::npos)
            return "";
        rest = rest.substr(colon + 1);
    }
}

// A terminal of the solution's own (a pseudo-terminal). Either its
// dialogue is there, as at a console (stdin and stdout the terminal, which
// passes every byte as it is: no echo, no signal keys, no line end made
// CR LF, lines handed over whole), and conferir types each line when the
// solution waits for it; or only its closing key is, typed ahead: a
// solution that waits for a key at its end by reading its terminal (a
// getch(), `read < /dev/tty`) gets it at once, as one that reads its input
// gets the end of it. What the solution writes to a terminal of the second
// kind is read and dropped.
struct own_terminal {
    int master = -1;
    string slave;

    explicit own_terminal(bool dialogue)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0)
            return;
        const char *name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
        if (name == nullptr) {
            close(master);
            master = -1;
            return;
        }
        slave = name;
        close_on_exec(master);
        fcntl(master, F_SETFL, O_NONBLOCK);
        if (dialogue) {
            int tty = open(slave.c_str(), O_RDWR | O_NOCTTY);
            termios modes = {};
            if (tty < 0 || tcgetattr(tty, &modes) != 0) {
                if (tty >= 0)
                    close(tty);
                close(master);
                master = -1;
                return;
            }
            modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
            modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ISIG | IEXTEN);
            modes.c_lflag |= ICANON;
            for (cc_t *key : {&modes.c_cc[VERASE], &modes.c_cc[VKILL], &modes.c_cc[VWERASE],
                              &modes.c_cc[VREPRINT], &modes.c_cc[VLNEXT]})
                *key = _POSIX_VDISABLE;
            modes.c_cc[VEOF] = end_of_input;
            tcsetattr(tty, TCSANOW, &modes);
            close(tty);
        } else {
            const char key = '\r';
            ssize_t typed = ::write(master, &key, 1);
            static_cast<void>(typed);
        }
    }
    ~own_terminal()
    {
        if (master >= 0)
            close(master);
    }
    own_terminal(const own_terminal &) = delete;
    own_terminal &operator=(const own_terminal &) = delete;

    void drain() const
    {
        char dropped[4096];
        while (master >= 0 && ::read(master, dropped, sizeof dropped) > 0)
            continue;
    }

    // The key that ends the input, typed at the start of a line (Ctrl+D).
    static constexpr cc_t end_of_input = 4;
};

// Whether an input can be typed at a terminal as it is: printable
// characters, tabs and line ends alone, in lines a terminal hands over
// whole, ending with a line end.
bool typeable(const string &input)
{
    std::size_t line = 0;
    for (char c : input) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            line = 0;
            continue;
        }
        if (!(byte == '\t' || (byte >= 0x20 && byte < 0x7F)) || ++line > 1000)
            return false;
    }
    return !input.empty() && input.back() == '\n';
}

// Whether the command (its first process) waits in a read of its
// terminal, as /proc tells where in the system it waits: 1 if so, 0 if
// not, -1 where it is blocked and the system does not say where (a wchan
// of "0": then only a wait that lasts counts).
int reading_terminal(pid_t pid)
{
    char text[512] = {};
    int fd = open(("/proc/" + decimal(static_cast<int>(pid)) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    ssize_t n = ::read(fd, text, sizeof text - 1);
    close(fd);
    const char *paren = n > 0 ? std::strrchr(text, ')') : nullptr;
    if (paren == nullptr || paren[1] != ' ' || paren[2] != 'S')
        return 0;
    char where[128] = {};
    fd = open(("/proc/" + decimal(static_cast<int>(pid)) + "/wchan").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    n = ::read(fd, where, sizeof where - 1);
    close(fd);
    if (n <= 0 || std::strcmp(where, "0") == 0)
        return -1;
    return std::strstr(where, "tty") != nullptr || std::strcmp(where, "wait_woken") == 0;
}

// The child's side: a session and a group of its own, whose terminal is
// its own (own_terminal) where there is one, the pipes as its standard
// streams, the signals as a program finds them, and the program. Where it
// cannot be run, its errno goes back through failed.
[[noreturn]] void become(const string &program, const list<string> &argv, int in,
                         int out, int errors, int failed, const string &terminal, bool dialogue)
{
    setsid();
    int tty = -1;
    if (!terminal.empty()) {
        tty = open(terminal.c_str(), O_RDWR); // the session's terminal from now on
#ifdef TIOCSCTTY
        if (tty >= 0)
            ioctl(tty, TIOCSCTTY, 0);
#endif
        if (tty >= 0 && dialogue) {
            close(in);
            close(out);
            in = out = tty;
        }
    }
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, SIG_DFL);
    dup2(in, 0);
    dup2(out, 1);
    dup2(errors, 2);
    // The program has these as its standard streams alone.
    for (int fd : {in, out, errors, tty})
        if (fd > 2)
            close_on_exec(fd);
    list<char *> words;
    for (const string &word : argv)
        words.push_back(const_cast<char *>(word.c_str()));
    words.push_back(nullptr);
    // execv, not execvp: a file that is not a program is not then given
    // to a shell to run.
    execv(program.c_str(), words.data());
    int why = errno;
    ssize_t written = ::write(failed, &why, sizeof why);
    static_cast<void>(written);
    _exit(127);
}

// What a command that could not be started is said to be, in conferir's
// words (not the C library's, which differ).
string cannot_run(const string &command, int why)
{
    string start = "o comando " + command;
    switch (why) {
    case ENOENT:
        return start + " nao existe" +
               (command.find('/') == string::npos && exists(command)
                    ? " no PATH (para um programa desta pasta, escreva ./" + command + ")"
                    : "");
    case EACCES:
        return start + " nao tem permissao de execucao (chmod +x " + command + "?)";
    case ENOEXEC:
        return start + " nao e um programa que este sistema rode (um script sem #! na primeira "
                       "linha? um programa feito para outro sistema?)";
    default:
        return start + " nao pode ser executado (erro " + decimal(why) + ")";
    }
}

} // namespace

outcome run(const list<string> &argv, const string &input, double seconds, const dialogue_facts *facts)
{
    const std::size_t dialogue = facts != nullptr ? facts->characters : 0;
    watch_interrupts();
    outcome result;
    int why = 0;
    string program = find_program(argv[0], why);
    if (program.empty()) {
        result.ended = outcome::how::not_run;
        result.why = cannot_run(argv[0], why);
        return result;
    }
    // At a terminal as at a console, where the input can be typed there.
    const bool at_terminal = facts != nullptr && facts->reads > 0 && typeable(input);
    own_terminal terminal(at_terminal);
    const bool typing = at_terminal && terminal.master >= 0;

    int in[2], out[2], errors[2], failed[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(errors) != 0 || pipe(failed) != 0) {
        result.ended = outcome::how::not_run;
        result.why = "conferir nao pode criar um pipe (erro " + decimal(errno) + ")";
        return result;
    }
    for (int fd : {in[1], out[0], errors[0], failed[0], failed[1]})
        close_on_exec(fd);
    pid_t pid = fork();
    if (pid == 0)
        become(program, argv, in[0], out[1], errors[1], failed[1], terminal.slave, typing);
    // Its session, and so its group, is made before it runs the program,
    // which the read of failed below waits for: the group can be ended
    // from then on.
    close(in[0]);
    close(out[1]);
    close(errors[1]);
    close(failed[1]);
    if (::read(failed[0], &why, sizeof why) == sizeof why) {
        waitpid(pid, nullptr, 0);
        close(failed[0]);
        close(in[1]);
        close(out[0]);
        close(errors[0]);
        result.ended = outcome::how::not_run;
        result.why = cannot_run(argv[0], why);
        return result;
    }
    close(failed[0]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(errors[0], F_SETFL, O_NONBLOCK);
    int from_errors = errors[0];
    // What it wrote to its standard error since it last waited for a line:
    // where it waits for one now, that was its prompt (a Python's input()
    // writes its prompt there when at a terminal), shown as at a console.
    string unseen_errors;
    // Its standard error: the last of it is kept, for the report.
    auto read_errors = [&] {
        char chunk[4096];
        ssize_t n;
        while (from_errors != -1 && (n = ::read(from_errors, chunk, sizeof chunk)) != 0) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN) {
                    close(from_errors);
                    from_errors = -1;
                }
                return;
            }
            result.errors.append(chunk, static_cast<std::size_t>(n));
            if (typing)
                unseen_errors.append(chunk, static_cast<std::size_t>(n));
            if (result.errors.size() > errors_kept)
                result.errors.erase(0, result.errors.size() - errors_kept);
        }
        if (from_errors != -1) {
            close(from_errors);
            from_errors = -1;
        }
    };

    std::size_t given = 0;
    int to_child = in[1];
    if (input.empty() || typing) {
        close(to_child);
        to_child = -1;
    }
    // At a terminal: its output comes from there, and its input goes
    // there a line at a time, each once it waits for it.
    const int from = typing ? terminal.master : out[0];
    list<string> lines;
    for (std::size_t at = 0; typing && at < input.size();) {
        std::size_t end = input.find('\n', at);
        lines.push_back(input.substr(at, end - at + 1));
        at = end + 1;
    }
    std::size_t typed = 0, waits = 0, ends_typed = 0, written_since_typed = 0;
    double last_typed = seconds_now();
    const double deadline = seconds_now() + seconds;
    bool exited = false, output_ended = false;
    int status = 0;
    rusage used = {};
    int waiting = -1;
    std::size_t written = 0; // of what it wrote, the characters other than blanks
    double last_written = seconds_now();
    while (!output_ended) {
        if (!exited && wait4(pid, &status, WNOHANG, &used) == pid) {
            exited = true;
            kill(-pid, SIGKILL); // whatever it started goes with it
        }
        double now = seconds_now();
        if (!exited && now >= deadline) {
            result.ended = outcome::how::timed_out;
            waiting = waiting_at_limit(pid);
            result.sleeping = waiting == 1 && group_sleeping(pid);
            break;
        }
        if (!exited && dialogue > 0 && to_child == -1 && (!typing || typed == lines.size()) &&
            written >= dialogue &&
            now - last_written >= quiet_at_end && group_running(pid) == 0) {
            result.waited_at_end = true; // its dialogue is done: what it waits for is its pause
            break;
        }
        pollfd watched[4] = {{from, POLLIN, 0}, {interrupted[0], POLLIN, 0}, {from_errors, POLLIN, 0},
                             {to_child, POLLOUT, 0}};
        int wait_ms = exited ? 1000 : 20;
        if (poll(watched, to_child == -1 ? 3 : 4, wait_ms) < 0 && errno != EINTR)
            break;
        if (watched[2].revents != 0)
            read_errors();
        if (!typing)
            terminal.drain();
        if (interrupt_signal != 0)
            end_by_interrupt(pid);
        if (to_child != -1 && (watched[3].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::write(to_child, input.data() + given, input.size() - given);
            if (n > 0)
                given += static_cast<std::size_t>(n);
            if (given == input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                close(to_child); // the input ends here
                to_child = -1;
            }
        }
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[65536];
            ssize_t n = ::read(from, chunk, sizeof chunk);
            if (n > 0) {
                result.out.append(chunk, static_cast<std::size_t>(n));
                for (ssize_t i = 0; i < n; ++i) {
                    bool blank = chunk[i] == ' ' || chunk[i] == '\t' || chunk[i] == '\r' || chunk[i] == '\n';
                    written += !blank;
                    written_since_typed += !blank;
                }
                last_written = seconds_now();
                if (result.out.size() > most_output) {
                    result.ended = outcome::how::too_much;
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                output_ended = true;
            }
        } else if (exited && watched[0].revents == 0) {
            output_ended = true; // held open by nothing of its own any more
        }
        const double quiet = std::min(seconds_now() - last_written, seconds_now() - last_typed);
        if (typing && !exited && watched[0].revents == 0 && quiet >= 0.03 && ends_typed < 3 &&
            (reading_terminal(pid) == 1 || (quiet >= 0.3 && reading_terminal(pid) == -1))) {
            // It waits for a line. What it wrote before it began to wait is
            // in the terminal by now: taken first, then was its prompt
            // written?
            char chunk[4096];
            for (ssize_t n; (n = ::read(from, chunk, sizeof chunk)) > 0;)
                for (ssize_t i = 0; i < n; ++i) {
                    result.out += chunk[i];
                    bool blank = chunk[i] == ' ' || chunk[i] == '\t' || chunk[i] == '\r' || chunk[i] == '\n';
                    written += !blank;
                    written_since_typed += !blank;
                }
            read_errors();
            if (!unseen_errors.empty()) {
                for (char c : unseen_errors)
                    written_since_typed += !(c == ' ' || c == '\t' || c == '\r' || c == '\n');
                result.out += unseen_errors;
                std::size_t mine = std::min(unseen_errors.size(), result.errors.size());
                result.errors.resize(result.errors.size() - mine); // a prompt, not an error
                unseen_errors.clear();
            }
            const std::size_t read = waits++;
            if (read < facts->reads && (read == 0 || lines.size() == facts->reads) &&
                written_since_typed == 0 && result.late_prompt == 0)
                result.late_prompt = read + 1;
            const string line = typed < lines.size() ? lines[typed++] : string(1, char(own_terminal::end_of_input));
            ends_typed += typed == lines.size() && line[0] == char(own_terminal::end_of_input);
            ssize_t n = ::write(terminal.master, line.data(), line.size());
            static_cast<void>(n);
            last_typed = seconds_now();
            written_since_typed = 0;
        }
    }
    if (to_child != -1)
        close(to_child);
    close(out[0]);
    kill(-pid, SIGKILL);
    read_errors();
    if (from_errors != -1)
        close(from_errors); // held open by what escaped the group: what came is enough
    if (!exited)
        wait4(pid, &status, 0, &used);
    if (result.waited_at_end)
        status = 0; // it was ended by conferir, its dialogue done
    if (result.ended == outcome::how::timed_out && waiting != -1) {
        result.waiting = waiting == 1;
    } else if (result.ended == outcome::how::timed_out) {
        double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                     double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
        result.waiting = cpu < seconds * waiting_share;
    } else if (result.ended == outcome::how::ended) {
        if (WIFSIGNALED(status)) {
            result.ended = outcome::how::signaled;
            result.status = WTERMSIG(status);
        } else {
            result.status = WEXITSTATUS(status);
        }
    }
    return result;
}

string own_folder(const char *argv0)
{
    string path = argv0;
    char found[4096];
    ssize_t n = readlink("/proc/self/exe", found, sizeof found - 1);
    if (n > 0) {
        path.assign(found, static_cast<std::size_t>(n));
    } else if (path.find('/') == string::npos) {
        int why;
        path = find_program(path, why); // found on the PATH, as the shell found it
    }
    std::size_t slash = path.rfind('/');
    return slash == string::npos ? "." : path.substr(0, slash);
}

list<string> arguments(int argc, char **argv) { return {argv, argv + argc}; }

string cannot_start(const string &command)
{
    int why;
    return find_program(command, why).empty() ? cannot_run(command, why) : "";
}

string program_path(const string &folder, const string &name)
{
    return folder + "/" + name;
}

bool exists(const string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

string pause_text() { return string(console::pause_prompt) + "\n"; }

} // namespace conferir
