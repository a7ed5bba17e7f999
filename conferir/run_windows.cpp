// Running a command on Windows (run.h): CreateProcess, never the command
// processor, with its words quoted so that the program's C runtime reads
// them as given, in a job object that ends whatever it starts.
#include "run.h"

#include <cstdio>
#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

namespace conferir {

namespace {

wide_string wide(const string &text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    wide_string result(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n);
    return result;
}

string narrow(const wide_string &text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    string result(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n,
                        nullptr, nullptr);
    return result;
}

// One word of a command line, as the C runtime splits a command line back
// into words: quoted where it holds a space, a tab or a quote, or is empty;
// a quote escaped, and the backslashes before a quote doubled.
void append_quoted(wide_string &line, const wide_string &word)
{
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == wide_string::npos) {
        line += word;
        return;
    }
    line += L'"';
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < word.size() && word[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == word.size()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (word[i] == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        line += word[i];
    }
    line += L'"';
}

// The program a command's first word names, found as the command
// processor finds it: a path as it is, else in the current folder and
// then on the PATH, with .exe or .com where the word has no suffix. Not
// conferir's own folder first, as CreateProcess would look: a student's
// program of the same name as an exercise's is the student's.
wide_string find_program(const wide_string &word)
{
    auto file = [](const wide_string &path) {
        DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    auto in = [&](const wide_string &folder) -> wide_string {
        wide_string base = folder.empty() ? word : folder + L"\\" + word;
        for (const wchar_t *suffix : {L"", L".exe", L".com"})
            if (file(base + suffix))
                return base + suffix;
        return L"";
    };
    if (word.find_first_of(L"\\/:") != wide_string::npos)
        return in(L"");
    if (wide_string here = in(L"."); !here.empty())
        return here;
    wchar_t path[32768];
    DWORD n = GetEnvironmentVariableW(L"PATH", path, 32768);
    for (wide_string rest(path, n < 32768 ? n : 0); !rest.empty();) {
        std::size_t semicolon = rest.find(L';');
        wide_string folder = rest.substr(0, semicolon);
        rest = semicolon == wide_string::npos ? L"" : rest.substr(semicolon + 1);
        if (wide_string found = in(folder); !folder.empty() && !found.empty())
            return found;
    }
    return L"";
}

// The job of the command that runs now, ended on Ctrl+C, after which
// conferir ends too; starting is held from a command's start until it is
// in its job, so that Ctrl+C finds it there, or not started.
HANDLE current_job = nullptr;
CRITICAL_SECTION starting;

BOOL WINAPI on_interrupt(DWORD)
{
    EnterCriticalSection(&starting);
    if (current_job != nullptr)
        TerminateJobObject(current_job, 130);
    ExitProcess(130);
}

// A pipe read to its end by a thread of its own: all of it up to the
// most output taken, or (tail) only the last errors_kept bytes of it.
struct reading {
    HANDLE from;
    string out;
    volatile LONG too_much = 0;
    bool tail = false;
};

DWORD WINAPI read_all(void *given)
{
    auto &r = *static_cast<reading *>(given);
    char chunk[65536];
    DWORD n;
    while (ReadFile(r.from, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        r.out.append(chunk, n);
        if (r.tail && r.out.size() > errors_kept) {
            r.out.erase(0, r.out.size() - errors_kept);
        } else if (!r.tail && r.out.size() > most_output) {
            InterlockedExchange(&r.too_much, 1);
            break;
        }
    }
    return 0;
}

// Waits for a reading thread to end: at once where the pipe's other end
// is closed, else a moment, after which the read is cancelled (the pipe
// held open by what is no longer the command's).
void finish_reading(HANDLE reader)
{
    if (WaitForSingleObject(reader, 2000) != WAIT_OBJECT_0)
        CancelSynchronousIo(reader);
    WaitForSingleObject(reader, INFINITE);
    CloseHandle(reader);
}

// Wine, which runs Windows programs on other systems, counts no processor
// time for a process other than the one that asks: there it cannot be
// told whether a command that did not end was waiting or working.
bool under_wine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

double cpu_seconds(HANDLE process)
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user))
        return 0;
    auto seconds = [](FILETIME t) {
        return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// How long a solution runs after its input is given before a key is typed
// on its console: longer than a solution that waits for none takes.
const ULONGLONG key_after_ms = 1000;

// conferir itself, started to type a key on the console of process pid
// (type_a_key): a process with no console of its own, outside the job.
HANDLE start_typist(DWORD pid)
{
    wchar_t own[32768];
    DWORD n = GetModuleFileNameW(nullptr, own, 32768);
    wide_string line;
    append_quoted(line, wide_string(own, n));
    line += L" ";
    line += wide(string(typist_option));
    line += L" ";
    line += wide(decimal(static_cast<int>(pid)));
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &start, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

} // namespace

int type_a_key(unsigned long pid)
{
    // Its console comes as it starts: looked for a moment.
    FreeConsole();
    bool attached = false;
    for (int tries = 0; tries < 150 && !attached; ++tries) {
        attached = AttachConsole(static_cast<DWORD>(pid));
        if (!attached)
            Sleep(20);
    }
    if (!attached)
        return 1;
    HANDLE keyboard = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (keyboard == INVALID_HANDLE_VALUE)
        return 1;
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written = 0;
    return WriteConsoleInputW(keyboard, keys, 2, &written) && written == 2 ? 0 : 1;
}

outcome run(const list<string> &argv, const string &input, double seconds, const dialogue_facts *facts)
{
    static bool watching =
        (InitializeCriticalSection(&starting), SetConsoleCtrlHandler(on_interrupt, TRUE));
    static_cast<void>(watching);
    // A crash of the command ends it, with no window that asks the user
    // what to do (Windows Error Reporting's, Wine's debugger): the error
    // mode is inherited by every process it starts.
    static UINT quiet_crashes = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    static_cast<void>(quiet_crashes);
    outcome result;
    wide_string program = find_program(wide(argv[0]));
    if (program.empty()) {
        result.ended = outcome::how::not_run;
        result.why = cannot_start(argv[0]);
        return result;
    }
    wide_string line;
    for (const string &word : argv) {
        if (!line.empty())
            line += L' ';
        append_quoted(line, wide(word));
    }

    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write, errors_read, errors_write;
    CreatePipe(&in_read, &in_write, &inherited, 65536);
    CreatePipe(&out_read, &out_write, &inherited, 65536);
    CreatePipe(&errors_read, &errors_write, &inherited, 65536);
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errors_read, HANDLE_FLAG_INHERIT, 0);

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in_read;
    start.hStdOutput = out_write;
    start.hStdError = errors_write;
    PROCESS_INFORMATION process = {};
    EnterCriticalSection(&starting);
    // A solution gets a console of its own, without a window, with Enter
    // typed on it (type_a_key): one that waits for a key at its end (a
    // _getch()) goes on at once, as in a pipe, wherever conferir runs.
    const DWORD flags = CREATE_SUSPENDED | (facts != nullptr ? CREATE_NO_WINDOW : 0);
    BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                  nullptr, &start, &process);
    CloseHandle(in_read);
    CloseHandle(out_write);
    CloseHandle(errors_write);
    if (!started) {
        DWORD why = GetLastError();
        LeaveCriticalSection(&starting);
        CloseHandle(in_write);
        CloseHandle(out_read);
        CloseHandle(errors_read);
        CloseHandle(job);
        result.ended = outcome::how::not_run;
        result.why = "o comando " + argv[0] +
                     (why == ERROR_BAD_EXE_FORMAT ? " nao e um programa que o Windows rode (um script? "
                                                    "um programa feito para outro sistema?)"
                      : why == ERROR_ACCESS_DENIED ? " nao pode ser executado: acesso negado"
                                                   : " nao pode ser executado (erro " + decimal(why) + ")");
        return result;
    }
    // In its job before it runs a single instruction, or not run at all:
    // a solution outside it would outlive its case (Wine's server, short of
    // files, has failed to put one in).
    if (!AssignProcessToJobObject(job, process.hProcess)) {
        DWORD why = GetLastError();
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        LeaveCriticalSection(&starting);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(in_write);
        CloseHandle(out_read);
        CloseHandle(errors_read);
        CloseHandle(job);
        result.ended = outcome::how::not_run;
        result.why = "conferir nao pode por o comando " + argv[0] + " num grupo de processos (erro " +
                     decimal(why) + ")";
        return result;
    }
    current_job = job;
    LeaveCriticalSection(&starting);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    // The key is typed only for a solution still running a moment after
    // it was given its input (one that waits for it): a start of a Windows
    // process more for each case would double the time under Wine.
    HANDLE typist = nullptr;

    reading r = {out_read, {}, 0, false};
    HANDLE reader = CreateThread(nullptr, 0, read_all, &r, 0, nullptr);
    reading errors = {errors_read, {}, 0, true};
    HANDLE errors_reader = CreateThread(nullptr, 0, read_all, &errors, 0, nullptr);
    DWORD written;
    WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(in_write); // the input ends here

    const ULONGLONG given = GetTickCount64();
    const ULONGLONG deadline = given + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        if (facts != nullptr && typist == nullptr && GetTickCount64() - given >= key_after_ms)
            typist = start_typist(process.dwProcessId);
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0)
            break;
        if (r.too_much) {
            result.ended = outcome::how::too_much;
            break;
        }
        if (GetTickCount64() >= deadline) {
            result.ended = outcome::how::timed_out;
            result.waiting_known = !under_wine();
            result.waiting = cpu_seconds(process.hProcess) < seconds * waiting_share;
            break;
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    TerminateJobObject(job, 1); // whatever it started goes with it
    TerminateProcess(process.hProcess, 1); // and it, whatever became of its job

    current_job = nullptr;
    if (typist != nullptr) {
        // Done by now, unless the console never came: not waited for longer.
        if (WaitForSingleObject(typist, 2000) != WAIT_OBJECT_0)
            TerminateProcess(typist, 0);
        CloseHandle(typist);
    }
    finish_reading(reader);
    finish_reading(errors_reader);
    CloseHandle(out_read);
    CloseHandle(errors_read);
    result.errors = std::move(errors.out);
    CloseHandle(process.hProcess);
    CloseHandle(job);
    result.out = std::move(r.out);
    if (r.too_much)
        result.ended = outcome::how::too_much;
    if (result.ended == outcome::how::ended) {
        result.status = static_cast<int>(status);
        if (status >= 0xC0000000u)
            result.ended = outcome::how::signaled; // an exception: a crash
    }
    return result;
}

string own_folder(const char *)
{
    wchar_t path[32768];
    DWORD n = GetModuleFileNameW(nullptr, path, 32768);
    wide_string whole(path, n);
    std::size_t slash = whole.find_last_of(L"\\/");
    return narrow(slash == wide_string::npos ? L"." : whole.substr(0, slash));
}

list<string> arguments(int, char **)
{
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    list<string> result;
    for (int i = 0; i < count; ++i)
        result.push_back(narrow(words[i]));
    LocalFree(words);
    return result;
}

string cannot_start(const string &command)
{
    return find_program(wide(command)).empty() ? "o comando " + command + " nao existe" : "";
}

string program_path(const string &folder, const string &name)
{
    return folder + "\\" + name + ".exe";
}

bool exists(const string &path)
{
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

string pause_text() { return run({"cmd", "/c", "pause"}, "", own_seconds).out; }

} // namespace conferir
