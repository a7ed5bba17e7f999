"""What the test scripts share: the dialogue tables, running a program on a
pipe on each platform (its line ends, its pause, the emulator in front of
it and its one retry), the list of programs, how long a test waits, and
how a script reports to ctest. A module, not a test: the tests and the
benchmark import it.

A dialogue table (FOLDER/dialogue.txt beside each program's main,
docs/case-files.md) is read by the build alone (cmake/case_files.cmake),
which writes it out as JSON (cases/NAME.json in the build tree, the
"cases" of programs.json); the scripts read that:

    {"table": "dates/weekday/dialogue.txt", "prompts": [...],
     "cases": [{"where": "dates/weekday/dialogue.txt:12", "typed": "15/3/2008\\n",
                "printed": "o dia da semana e sabado \\n", "flags": []}, ...]}

A string's characters are its bytes (Latin-1). The prompts are the
program's, in order; every run prints all of them, since nothing is
echoed. A case is its input, then the text printed after the prompts and
before the pause, then flags:
    open   stdin stays open after the input until the pause: every read
           must end without waiting for more.
    odd    not what the exercise asks a user to type, and where it leaves
           a choice to whoever solves it (docs/case-files.md).
    far    what the exercise asks, but no user of it types.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import signal
import subprocess
import threading
import unittest

# How long a test waits, in seconds. What must come is waited for long,
# since a loaded machine (CI on two busy cores, an emulator) may take that
# long; what must not come is watched for a moment in which it would have
# come had it been coming, which proves nothing when it is cut short.
WAIT = 60     # for what must come: a prompt, an answer, a program's end
SETTLE = 1.0  # for what must not come: more output, a program ending early
HANG = 120    # after which a run counts as hung, and is ended


def hang(emulated):
    """HANG, or where each program runs under an emulator, four times it: a
    run that starts a process for every case (conferir) under Wine on two
    busy cores, beside other tests of Wine, takes longer than HANG without
    being hung (its Windows processes wait their turn at Wine's server)."""
    return HANG * 4 if emulated else HANG

SKIPPED = 77  # the exit status that ctest shows as a skipped test

# What the frame's own pause writes (not on Windows), its key read.
PAUSE_TEXT = "Pressione qualquer tecla para continuar . . . \n"

# ---- The lists the build writes ---------------------------------------------

def programs(path):
    """The programs of programs.json (from programs.cmake), in their order:
    [{"name", "folder", "real", "cases", "pt": {"what", ...}, "en": ...}]."""
    with open(path, encoding="utf-8") as f:
        return json.load(f)["programs"]


def program_names(path):
    return [p["name"] for p in programs(path)]


def downloads(path):
    """The files to download of downloads.json (from machines.cmake):
    [{"file", "system", "preset", "pt", "en"}]."""
    with open(path, encoding="utf-8") as f:
        return json.load(f)


DRAWN = re.compile(r"\{([^{}]*)\}")
MASK = (1 << 64) - 1


class Random:
    """splitmix64, conferir's generator (conferir/cases.h), so that a seed
    draws the same typings here as there (tests/draws.py holds the two
    together)."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def between(self, low, high):
        """a whole number from low to high, both included"""
        return low + self.next() % (high - low + 1)

    def below(self, count):
        return self.next() % count


def draw(typing, rng):
    """One typing of a program's DRAW (programs.cmake has its form), its
    numbers drawn by rng (a Random), as conferir draws them."""
    def number(found):
        what = found.group(1)
        if what == "int":
            if rng.next() % 2 == 0:
                return str(rng.between(-2**31, 2**31 - 1))
            near = rng.between(0, 999)
            return str(2**31 - 1 - near if rng.next() % 2 == 0 else -2**31 + near)
        if "|" in what or ".." not in what:
            texts = what.split("|")
            return texts[rng.below(len(texts))]
        low, high = what.split("..")
        decimals = 0
        if "." in high:
            high, decimals = high.split(".")
            decimals = rng.between(0, int(decimals))
        scale = 10 ** decimals
        value = rng.between(int(low) * scale, int(high) * scale)
        sign = "-" if value < 0 else ""
        whole, part = divmod(abs(value), scale)
        return sign + str(whole) + (f".{part:0{decimals}d}" if decimals else "")
    return DRAWN.sub(number, typing)


# ---- The dialogue tables ---------------------------------------------------

class Case:
    def __init__(self, where, given, printed, flags):
        self.where, self.given, self.printed = where, given, printed
        self.keep_open = "open" in flags
        self.odd = "odd" in flags
        self.far = "far" in flags


def parse(path):
    """A dialogue table as the build wrote it (cases/NAME.json):
    (prompts, cases)."""
    with open(path, encoding="utf-8") as f:
        table = json.load(f)
    return table["prompts"], [Case(c["where"], c["typed"], c["printed"], c["flags"]) for c in table["cases"]]


# ---- Running a program on a pipe -------------------------------------------

def run(command, given, keep_open=False, pause=b"", hang_after=HANG, cwd=None):
    """Runs command with `given` (bytes) on a pipe; returns (status, out, err).

    With keep_open the pipe stays open until the program has printed `pause`
    (or ended): a read that waits for more input then hangs and is reported
    as such, while a pause that reads stdin, as Windows' does, still ends."""
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, cwd=cwd)
    out, err = bytearray(), bytearray()
    stdin_lock = threading.Lock()

    def close_stdin():
        with stdin_lock:
            if not proc.stdin.closed:
                try:
                    proc.stdin.close()
                except BrokenPipeError:
                    pass

    def drain_out():
        while chunk := os.read(proc.stdout.fileno(), 65536):
            out.extend(chunk)
            if keep_open and pause and pause in out:
                close_stdin()

    def drain_err():
        err.extend(proc.stderr.read())

    def feed():
        try:
            proc.stdin.write(given)
            proc.stdin.flush()
        except (BrokenPipeError, ValueError):
            return
        if not keep_open:
            close_stdin()

    # Daemons: a read that a holder of the pipe keeps waiting must not keep
    # the script from ending.
    threads = [threading.Thread(target=f, daemon=True) for f in (drain_out, drain_err, feed)]
    for t in threads:
        t.start()
    try:
        status = proc.wait(timeout=hang_after)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        status = "hung"
    close_stdin()
    # Its output ends when every process that holds the pipes has closed
    # them: one it started that outlives it (under Wine, a Windows process,
    # whose pipes Wine's server holds while it lives) would keep the reads
    # waiting for ever. The wait is bounded: what still holds them is ended,
    # and named in place of the status, which fails the test.
    held = []
    for t in threads:
        t.join(WAIT)
    if any(t.is_alive() for t in threads):
        held = end_holders_of(proc.stdout, proc.stderr)
        for t in threads:
            t.join(WAIT)
    if held:
        status = f"its pipes held, after it ended, by {', '.join(held)}"
    if not any(t.is_alive() for t in threads):
        # (A read still waiting holds its file's lock: a close would wait
        # with it. Left to the daemon, then.)
        proc.stdout.close()
        proc.stderr.close()
    return status, bytes(out), bytes(err)


def end_holders_of(*pipes):
    """Ends every process but this one and Wine's server that holds one of
    pipes open, as /proc tells: returns how each was named, pid and command
    line (Wine's server is named, not ended: it lets go of a Windows
    process's pipes once that process has gone)."""
    inodes = {f"pipe:[{os.fstat(p.fileno()).st_ino}]" for p in pipes}
    named = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        if int(pid) == os.getpid():
            continue
        try:
            fds = os.listdir(f"/proc/{pid}/fd")
            holds = any(os.readlink(f"/proc/{pid}/fd/{fd}") in inodes for fd in fds)
            if not holds:
                continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                line = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue  # gone, or not ours to look at
        named.append(f"{pid} ({line})")
        if "wineserver" not in line:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except OSError:
                pass
    return named


# What an emulator (Wine, qemu) says when it fails on its own account:
# "wine: ...", "qemu-aarch64: ...", "wineserver: ...", and Wine's start of a
# program that fails in words of its own, with status 1: "Application could
# not be started, or no application associated with the specified file."
# then "ShellExecuteEx failed: Internal error.".
EMULATOR_SAYS = re.compile(rb"^(?:(?:wine|wineserver|wine64|qemu-[\w.-]+)(?: [\w.-]+)?: "
                           rb"|Application could not be started, or no application associated"
                           rb"|ShellExecuteEx failed: )", re.MULTILINE)


def emulator_failed_to_start(status, out, err):
    """Whether a run under an emulator ended before the program wrote a byte,
    by a signal or with the emulator's own words: the emulator's failure,
    which one more try tells from the program's (which fails again)."""
    if out:
        return False
    return (isinstance(status, int) and status < 0) or bool(EMULATOR_SAYS.search(err))


def with_one_retry(attempt, failed_to_start, what, shown=repr):
    """attempt(), and where failed_to_start(its result) says the emulator
    failed to start the program, attempt() once more; both tries are shown
    (shown(result) says what each gave). Every other failure counts at
    once."""
    result = attempt()
    if failed_to_start(result):
        print(f"the emulator failed to start {what}: {shown(result)}; trying once more", flush=True)
        result = attempt()
        print(f"... once more: {shown(result)}", flush=True)
    return result


def emulator_words(err):
    """A fault's note of what the emulator wrote on stderr, if anything."""
    return [f"the emulator's stderr {err[-2000:]!r}"] if err else []


class Platform:
    """What the platform under test writes: its line ends and its pause."""

    def __init__(self, options):
        self.crlf = options.crlf
        self.emulated = options.emulated
        if options.pause_command:
            try:
                self.pause = subprocess.run(shlex.split(options.pause_command),
                                            stdin=subprocess.DEVNULL, capture_output=True,
                                            check=True, timeout=HANG).stdout
            except subprocess.TimeoutExpired:
                raise SystemExit(f"the pause command did not end within {HANG} s: {options.pause_command}")
        else:
            self.pause = self.ends(PAUSE_TEXT)
        if not self.pause:
            raise SystemExit("the pause command printed nothing")

    @staticmethod
    def add_options(parser):
        parser.add_argument("--crlf", action="store_true",
                            help="the platform writes and reads each line end as CR LF")
        parser.add_argument("--pause-command",
                            help="the command processor's pause, asked for its text")
        parser.add_argument("--emulated", action="store_true",
                            help="the program runs under an emulator: stderr is the "
                                 "emulator's")

    def run(self, command, given, keep_open=False, cwd=None):
        """run(), with this platform's pause marking where the input may end,
        in the folder cwd if given; where the emulator itself failed to start
        the program, run once more."""
        attempt = lambda: run(command, given, keep_open, self.pause, hang(self.emulated), cwd)
        if not self.emulated:
            return attempt()
        return with_one_retry(attempt, lambda result: emulator_failed_to_start(*result),
                              shlex.join(command), lambda result: (
                                  f"status {result[0]}, {len(result[1])} bytes written, "
                                  f"its words {result[2][-500:]!r}"))

    def ends(self, text):
        """text (str, with \n line ends) as the platform writes or reads it"""
        return (text.replace("\n", "\r\n") if self.crlf else text).encode("latin-1")

    def dialogue(self, printed):
        """everything a run writes: `printed` (str), then the pause"""
        return self.ends(printed) + self.pause


def check_case(case, prompts, command, platform):
    """The faults of one dialogue case run on a pipe: every byte the program
    writes, its status, and nothing on stderr (where no emulator writes
    there)."""
    wanted = platform.dialogue("".join(prompts) + case.printed)
    status, out, err = platform.run(command, platform.ends(case.given), case.keep_open)
    faults = []
    if status != 0:
        faults.append(f"status {status}, wanted 0")
    if out != wanted:
        faults.append(f"stdout {out!r}\n      wanted {wanted!r}")
    if err and not platform.emulated:
        faults.append(f"stderr {err!r}")
    if faults and platform.emulated:
        faults += emulator_words(err)
    return [f"{case.where}: input {case.given!r}: {f}" for f in faults]


# ---- What a test leaves behind ------------------------------------------------

def leave_nothing_behind():
    """Makes this script the leader of a process group of its own, which the
    processes it starts join, and leaves a watcher that ends the whole group
    once the script has ended, however it ended (a failure, ctest's time
    limit, a kill): no browser, driver or program of a test outlives it."""
    os.setpgrp()
    read, write = os.pipe()  # neither end reaches a program started later
    if os.fork() == 0:
        os.close(write)
        while os.read(read, 1):
            pass  # until the script has ended, and the pipe with it
        os.killpg(0, signal.SIGKILL)
        os._exit(0)
    os.close(read)
    leave_nothing_behind.pipe = write  # kept open for the script's life


# ---- How a script reports --------------------------------------------------

def random_runs(doc, cases_help=None):
    """The command line of a test of random runs, `[--runs N] [--seed S]
    [platform options] CASES -- COMMAND...`: (options, platform, prompts,
    cases)."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("cases", help=cases_help)
    parser.add_argument("command", nargs="+")
    parser.add_argument("--runs", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=2008)
    Platform.add_options(parser)
    options = parser.parse_args()
    return (options, Platform(options)) + parse(options.cases)


def check_all(items, check):
    """Runs check on every item, many at once; check returns a fault's text
    or None. Prints the first faults and a count; returns the exit status:
    1 when one failed, or when there was nothing to check."""
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        faults = [f for f in pool.map(check, items) if f]
    print("\n".join(faults[:20]))
    print(f"{len(items) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults or not items else 0


def unittest_main(tests):
    """Runs the unittest cases in `tests` (TestCase classes); returns the exit
    status: 1 when one failed, SKIPPED when one could not run here, else 0."""
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(t) for t in tests)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped else 0
