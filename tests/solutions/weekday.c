/* A student's solution of the weekday exercise, in plain C, as the tests
 * of conferir run it: right, or wrong in the one way its first argument
 * names (see modes below). Built for the target of the build; each mode
 * is what a real solution does, not a stand-in for it. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <conio.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#endif

/* The modes, each one solution:
 *   right       the exercise's dialogue, and its pause
 *   nopause     ... and no pause
 *   nospace     no space at the ends of lines
 *   crlf        each line ended by CR LF
 *   wrong       one day off: the offsets counted from Sunday
 *   status      right, but ends with status 1
 *   crash       writes its answer, then reads through a null pointer
 *   loop        reads the date, then loops for ever
 *   wait        reads the date, then waits for a key at the terminal
 *   sleep       right, then sleeps a minute instead of its pause
 *   slow        right, but takes a second and a half before it answers
 *   thousands   loops for ever where the first number it reads is a
 *               whole thousand (not 0), else answers as weekday does
 *   flood       writes 100 MB
 *   child FILE  right; in its first case it leaves a child that runs on
 *               and writes a byte to FILE every 50 ms, and in its second
 *               it answers wrong where that child still runs
 *   spin FILE   reads the date, leaves such a child, then loops for ever
 *   args FILE WORD...
 *               right, having written each WORD to FILE, a NUL after each
 *   silent      writes nothing at all
 *   binary      its answer with a NUL and bytes that are not UTF-8
 *   closes      closes its output after the prompt
 *   greedy      reads to the end of its input before it answers
 *   unfilled    its date 1/1/2008 before it is read, so that a read that
 *               does not fill it leaves that date (the program's leaves 0) */
static const char *mode = "right";

static int is(const char *name) { return strcmp(mode, name) == 0; }

/* A line as this mode writes it: its spaces at the end gone, or its line
 * end a CR LF. */
static void line(const char *text)
{
    char copy[200];
    size_t n = strlen(text);
    memcpy(copy, text, n + 1);
    if (is("nospace"))
        while (n > 1 && copy[n - 2] == ' ') {
            copy[n - 2] = '\n';
            copy[--n] = '\0';
        }
    if (is("crlf") && n > 0 && copy[n - 1] == '\n')
        strcpy(copy + n - 1, "\r\n");
    fputs(copy, stdout);
}

static void nap(int milliseconds)
{
#ifdef _WIN32
    Sleep(milliseconds);
#else
    usleep(milliseconds * 1000);
#endif
}

/* A file's size, or -1 where there is none. */
static long size_of(const char *file)
{
    FILE *f = fopen(file, "rb");
    if (!f)
        return -1;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fclose(f);
    return size;
}

static void ticks(const char *file)
{
    for (int i = 0; i < 1200; ++i) { /* a minute, and then it gives up */
        FILE *f = fopen(file, "ab");
        if (f) {
            fputc('.', f);
            fclose(f);
        }
        nap(50);
    }
}

static void leave_a_child(const char *program, const char *file);

/* The child mode's part of a case, false where it finds a child that
 * should have ended: in the first case (no FILE yet) a child left
 * behind, once it is seen to run; in the second, whether that child
 * still writes, seen while conferir runs on; in the others, nothing. */
static int child_case(const char *program, const char *file)
{
    char checked[1000];
    snprintf(checked, sizeof checked, "%s.checked", file);
    if (size_of(file) < 0) {
        leave_a_child(program, file);
        for (int i = 0; i < 600 && size_of(file) <= 0; ++i)
            nap(50); /* up to 30 s, a loaded machine's start of a process */
        return 1;
    }
    if (size_of(checked) >= 0)
        return 1;
    FILE *f = fopen(checked, "wb");
    if (f)
        fclose(f);
    nap(200); /* a write it was making as it was ended */
    long before = size_of(file);
    nap(1000); /* 20 of its writes */
    return size_of(file) == before;
}

static void leave_a_child(const char *program, const char *file)
{
#ifdef _WIN32
    char command[1000];
    snprintf(command, sizeof command, "\"%s\" tick \"%s\"", program, file);
    STARTUPINFOA start = {sizeof start};
    PROCESS_INFORMATION child;
    if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &start, &child))
        exit(3);
#else
    (void)program;
    if (fork() == 0) {
        ticks(file);
        _exit(0);
    }
#endif
}

static void wait_for_a_key(void)
{
#ifdef _WIN32
    _getch();
#else
    int tty = open("/dev/tty", O_RDONLY);
    char key;
    if (tty < 0 || read(tty, &key, 1) < 0)
        exit(4);
#endif
}

static void pause_(void)
{
#ifdef _WIN32
    system("pause");
#else
    printf("Pressione qualquer tecla para continuar . . . ");
    getchar();
#endif
}

int main(int argc, char **argv)
{
    /* Each month's last day and the offset that makes (day + offset) % 7
     * the weekday, counted from Saturday. */
    static const int last_day[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static const int offset[12] = {2, 5, 6, 2, 4, 7, 2, 5, 8, 3, 6, 8};
    static const char *const names[7] = {"sabado", "domingo", "segunda-feira", "terca-feira",
                                         "quarta-feira", "quinta-feira", "sexta-feira"};
    int dia = 0, mes = 0, ano = 0;

    if (argc > 1)
        mode = argv[1];
    if (is("tick")) {
        ticks(argv[2]);
        return 0;
    }
    if (is("args")) {
        FILE *f = fopen(argv[2], "wb");
        for (int i = 3; f && i < argc; ++i)
            fwrite(argv[i], 1, strlen(argv[i]) + 1, f);
        if (!f || fclose(f) != 0)
            return 5;
    }
    if (is("silent"))
        return 0;
    if (is("flood")) {
        static char block[1 << 16];
        memset(block, 'x', sizeof block);
        for (int i = 0; i < 100 * 16; ++i)
            fwrite(block, 1, sizeof block, stdout);
        return 0;
    }

    line("informe o dia, mes e ano \n");
    if (is("unfilled")) {
        dia = mes = 1;
        ano = 2008;
    }
    if (is("closes")) {
        fclose(stdout);
        return 0;
    }
    if (scanf("%d/%d/%d", &dia, &mes, &ano) != 3 && !is("unfilled"))
        ano = 0;
    if (is("greedy"))
        while (getchar() != EOF)
            continue;
    if (is("spin"))
        leave_a_child(argv[0], argv[2]);
    if (is("slow")) {
        fflush(stdout);
        nap(1500);
    }
    if (is("loop") || is("spin") || (is("thousands") && dia != 0 && dia % 1000 == 0)) {
        volatile unsigned long spins = 0;
        for (;;)
            ++spins;
    }
    if (is("wait")) {
        fflush(stdout);
        wait_for_a_key();
    }

    if (ano == 2008 || ano == 8) {
        if (mes < 1 || mes > 12 || dia < 1 || dia > last_day[mes - 1]) {
            line("data invalida \n");
        } else {
            char answer[100];
            int code = (dia + offset[mes - 1] + (is("wrong") ? 1 : 0)) % 7;
            snprintf(answer, sizeof answer, "o dia da semana e %s \n", names[code]);
            if (is("binary")) {
                memcpy(answer + 2, "\0\xff\xfe", 3);
                fwrite(answer, 1, strlen(answer + 5) + 5, stdout);
            } else {
                line(answer);
            }
        }
    }
    if (is("crash")) {
        fflush(stdout);
        volatile int *nowhere = NULL;
        *nowhere = 1;
    }
    if (is("sleep")) {
        fflush(stdout);
        nap(60 * 1000);
        return 0;
    }
    if (is("child") && !child_case(argv[0], argv[2]))
        line("o filho do caso anterior ainda roda \n");
    if (!is("nopause"))
        pause_();
    return is("status") ? 1 : 0;
}
