/* A probe preloaded into a program (LD_PRELOAD) that watches every change
 * it makes to its terminal's modes: each must be made with the signals
 * that the program's handlers serve held back, so that no handler can come
 * in the middle of a change and find the program's record of the terminal
 * half made. Each change is written to the file named by
 * HELD_BACK_PROBE_REPORT, in the order the program makes them, a line
 * each: "held back: CALL", or "signal N deliverable: CALL". A tcsetattr
 * says which modes it sets: "tcsetattr quiet" (no line editing, a read
 * that takes at once what there is, while the pause waits for the
 * keyboard to be quiet: VMIN 0), "tcsetattr keys" (no line editing, a read
 * of one key: VMIN 1, VTIME 0), or "tcsetattr" for any other.
 *
 * Only signals that the program serves whenever it holds its terminal are
 * looked at: SIGINT, SIGTERM, SIGTTIN and SIGCONT. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static const int watched[] = {SIGINT, SIGTERM, SIGTTIN, SIGCONT};

static void append(char *line, size_t *n, const char *text)
{
    size_t length = strlen(text);
    memcpy(line + *n, text, length);
    *n += length;
}

/* Writes one line of the report; sig 0 for a change with every watched
 * signal held back. Safe in a signal handler, as the calls it watches. */
static void report(const char *call, int sig)
{
    const char *path = getenv("HELD_BACK_PROBE_REPORT");
    if (path == NULL)
        return;
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return;
    char line[80];
    size_t n = 0;
    if (sig == 0) {
        append(line, &n, "held back: ");
    } else {
        char number[] = {(char)('0' + sig / 10), (char)('0' + sig % 10), '\0'};
        append(line, &n, "signal ");
        append(line, &n, number[0] == '0' ? number + 1 : number);
        append(line, &n, " deliverable: ");
    }
    append(line, &n, call);
    append(line, &n, "\n");
    ssize_t written = write(fd, line, n);
    (void)written;
    close(fd);
}

static void look(const char *call)
{
    sigset_t now;
    if (sigprocmask(SIG_BLOCK, NULL, &now) != 0)
        return;
    for (size_t i = 0; i < sizeof watched / sizeof watched[0]; ++i) {
        if (sigismember(&now, watched[i]) != 1) {
            report(call, watched[i]);
            return;
        }
    }
    report(call, 0);
}

int tcsetattr(int fd, int when, const struct termios *modes)
{
    static int (*real)(int, int, const struct termios *);
    if (real == NULL)
        real = (int (*)(int, int, const struct termios *))dlsym(RTLD_NEXT, "tcsetattr");
    const char *call = "tcsetattr";
    if (!(modes->c_lflag & ICANON) && modes->c_cc[VMIN] == 0)
        call = "tcsetattr quiet";
    else if (!(modes->c_lflag & ICANON) && modes->c_cc[VMIN] == 1 && modes->c_cc[VTIME] == 0)
        call = "tcsetattr keys";
    look(call);
    return real(fd, when, modes);
}

int tcflush(int fd, int queue)
{
    static int (*real)(int, int);
    if (real == NULL)
        real = (int (*)(int, int))dlsym(RTLD_NEXT, "tcflush");
    look("tcflush");
    return real(fd, queue);
}
