"""A small job-control shell on a pseudo-terminal, and the program as its
job, for the tests of the pause at a terminal (pause_posix.py,
held_back.py, pause_wine.py, pause_wasi.py): a module, not a test.

The shell is the session leader of the terminal: it starts the program as
a job in a process group of its own, in the foreground, takes the terminal
back when the job stops, and on the test's word runs `fg`, `bg` and `kill`
as bash does (a signal to a stopped job is followed by SIGCONT). It can
also start the program in the background, in a session of its own with no
terminal, or as the session leader of its terminal (How).
"""

import concurrent.futures
import errno
import fcntl
import os
import resource
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

import harness
from harness import SETTLE, WAIT

# The prompt of the pause, before its key, and the date the program is
# given before it.
PAUSE = harness.PAUSE_TEXT.rstrip("\n").encode("ascii")
DATE = b"15/3/2008\n"


class How:
    """How the program is started: as a job of the shell (in the
    foreground or the background), in a session of its own with no
    terminal, or as the session leader of its terminal, the way a terminal
    window (xterm -e), tmux or script start it, where no shell can stop and
    resume it. Signals to ignore or to block as it starts, and a file to
    send its stdout to."""

    def __init__(self, ignored=(), blocked=(), background=False, own_session=False,
                 leader=False, stdout=None, iflag=0, refuse_tiocsti=None, keep_terminal=False,
                 env=None):
        self.ignored, self.blocked = set(ignored), set(blocked)
        self.background, self.own_session, self.leader = background, own_session, leader
        self.stdout = stdout
        self.iflag = iflag  # input modes set on the terminal besides its own
        self.refuse_tiocsti = refuse_tiocsti  # the errno TIOCSTI fails with, if it is to fail
        self.keep_terminal = keep_terminal  # a parent that does not take the terminal at a stop
        self.env = env or {}  # variables added to the program's environment


# TIOCSTI refused to the program, as Linux refuses it to unprivileged
# programs where dev.tty.legacy_tiocsti is 0 (EIO), or a security module
# does (EPERM): a seccomp filter that fails that one ioctl, whoever asks,
# the emulator that runs the program included.
SECCOMP_ARCHES = {"x86_64": (0xC000003E, 16), "aarch64": (0xC00000B7, 29)}


def can_refuse_tiocsti():
    return sys.platform.startswith("linux") and os.uname().machine in SECCOMP_ARCHES


def refuse_tiocsti(errno_value):
    import ctypes
    arch, ioctl_number = SECCOMP_ARCHES[os.uname().machine]

    class Instruction(ctypes.Structure):
        _fields_ = [("code", ctypes.c_ushort), ("jt", ctypes.c_ubyte), ("jf", ctypes.c_ubyte),
                    ("k", ctypes.c_uint32)]

    class Program(ctypes.Structure):
        _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.POINTER(Instruction))]

    load, jump_equal, give = 0x20, 0x15, 0x06
    allow, fail = 0x7FFF0000, 0x00050000 | errno_value
    code = [
        (load, 0, 0, 4), (jump_equal, 1, 0, arch), (give, 0, 0, allow),    # another ABI
        (load, 0, 0, 0), (jump_equal, 0, 3, ioctl_number),                  # ioctl?
        (load, 0, 0, 24), (jump_equal, 0, 1, termios.TIOCSTI),              # ... TIOCSTI?
        (give, 0, 0, fail), (give, 0, 0, allow),
    ]
    filters = (Instruction * len(code))(*[Instruction(*i) for i in code])
    program = Program(len(code), filters)
    libc = ctypes.CDLL(None, use_errno=True)
    no_new_privileges, set_seccomp, filter_mode = 38, 22, 2
    if (libc.prctl(no_new_privileges, 1, 0, 0, 0) != 0
            or libc.prctl(set_seccomp, filter_mode, ctypes.byref(program), 0, 0) != 0):
        raise OSError(ctypes.get_errno(), "seccomp")


def left_stopped(pid, seconds):
    """Whether the job is stopped once it has had `seconds` to stop after a
    SIGCONT (far more than a stop takes, but on a loaded machine, where a
    stop that comes later goes unseen): the last change the shell sees of
    it is a stop."""
    stopped = False
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG | os.WUNTRACED | os.WCONTINUED)
        if done and os.WIFSTOPPED(status):
            stopped = True
        elif done and os.WIFCONTINUED(status):
            stopped = False
        elif done:
            raise ChildProcessError(f"the job ended: status {status}")
        else:
            time.sleep(0.001)
    return stopped


def job_shell(slave, command, how, control, report, emulated):
    """The shell, in a child process: never returns."""
    try:
        os.setsid()
        if not how.own_session and not how.leader:
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # to hand the terminal around
        pid = os.fork()
        if pid == 0:
            if how.leader:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            else:
                os.setpgid(0, 0)
            if not how.background and not how.own_session and not how.leader:
                os.tcsetpgrp(slave, os.getpid())
            for sig in range(1, signal.NSIG):
                try:
                    signal.signal(sig, signal.SIG_IGN if sig in how.ignored else signal.SIG_DFL)
                except (OSError, ValueError):
                    pass
            signal.pthread_sigmask(signal.SIG_SETMASK, how.blocked)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            if how.iflag:
                modes = termios.tcgetattr(slave)
                modes[0] |= how.iflag
                termios.tcsetattr(slave, termios.TCSANOW, modes)
            if how.refuse_tiocsti:
                refuse_tiocsti(how.refuse_tiocsti)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if how.stdout:
                os.dup2(os.open(how.stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 1)
            os.closerange(3, 1 << 16)
            os.execvpe(command[0], command, dict(os.environ, **how.env))
        if not how.leader:
            # As shells do, the group is set on both sides of the fork, and
            # the shell's side fails where the child has run exec first.
            try:
                os.setpgid(pid, pid)
            except PermissionError:
                pass

        def say(text):
            os.write(report, text.encode() + b"\n")

        stopped = False
        commands = b""
        while True:
            done, status = os.waitpid(pid, os.WNOHANG | os.WUNTRACED | os.WCONTINUED)
            if done:
                if os.WIFSTOPPED(status):
                    stopped = True
                    if not how.leader and not how.keep_terminal:
                        os.tcsetpgrp(slave, os.getpgrp())
                    say(f"stopped {os.WSTOPSIG(status)}")
                elif os.WIFCONTINUED(status):
                    stopped = False
                    say("continued")
                elif os.WIFSIGNALED(status):
                    say(f"signaled {os.WTERMSIG(status)}")
                    break
                else:
                    say(f"exited {os.WEXITSTATUS(status)}")
                    break
            ready, _, _ = select.select([control], [], [], 0.01)
            if ready:
                chunk = os.read(control, 100)
                if not chunk:
                    break
                commands += chunk
            while b"\n" in commands:
                line, commands = commands.split(b"\n", 1)
                word, *number = line.decode().split()
                if word == "fg":
                    os.tcsetpgrp(slave, pid)
                    os.killpg(pid, signal.SIGCONT)
                elif word == "bg":
                    os.killpg(pid, signal.SIGCONT)
                elif word == "kill":
                    os.kill(pid, int(number[0]))
                    if stopped:
                        os.killpg(pid, signal.SIGCONT)
                elif word == "stop-and-continue":
                    # The signal, then SIGCONT 20 to 100 microseconds later,
                    # so many times, as a parent that stops its job and
                    # continues it at once, without taking the terminal.
                    # Says how often the job was left stopped.
                    sig, trials = int(number[0]), int(number[1])
                    stuck = 0
                    for trial in range(trials):
                        os.kill(pid, sig)
                        until = time.perf_counter() + (20 + trial % 81) / 1e6
                        while time.perf_counter() < until:
                            pass
                        os.kill(pid, signal.SIGCONT)
                        if left_stopped(pid, 0.015 if emulated else 0.01):
                            stuck += 1
                            os.kill(pid, signal.SIGCONT)
                            os.waitpid(pid, os.WCONTINUED)
                    say(f"left stopped {stuck} of {trials}")
        # Stay the session leader until the test has looked at the terminal.
        while os.read(control, 100):
            pass
    finally:
        os._exit(0)


class Session:
    """A pseudo-terminal, the shell on it and the program as its job."""

    def __init__(self, command, how, emulated=False):
        self.master, self.slave = os.openpty()
        self.modes_before = termios.tcgetattr(self.slave)
        control_read, self.control = os.pipe()
        self.reports, report_write = os.pipe()
        self.shell = os.fork()
        if self.shell == 0:
            os.close(self.control)
            os.close(self.reports)
            job_shell(self.slave, command, how, control_read, report_write, emulated)
        os.close(control_read)
        os.close(report_write)
        self.seen = b""
        self.events = b""

    def type(self, keys):
        os.write(self.master, keys)

    def tell(self, word):
        os.write(self.control, word.encode() + b"\n")

    def read_until(self, marker, count=1, seconds=WAIT):
        """Reads what the program writes until marker has been seen count times."""
        deadline = time.monotonic() + seconds
        while self.seen.count(marker) < count and time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    self.seen += os.read(self.master, 4096)
                except OSError as e:
                    if e.errno != errno.EIO:
                        raise
                    break
        return self.seen.count(marker) >= count

    def drain(self):
        while select.select([self.master], [], [], 0)[0]:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.seen += chunk

    def event(self, seconds=WAIT):
        """The shell's next report of the job: "stopped N", "continued",
        "exited N", "signaled N", or None when none comes in time."""
        deadline = time.monotonic() + seconds
        while b"\n" not in self.events:
            self.drain()  # keep the terminal's output flowing
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.reports], [], [], min(0.05, max(0, left)))
            if ready:
                chunk = os.read(self.reports, 100)
                if not chunk:
                    break
                self.events += chunk
            elif left <= 0:
                break
        if b"\n" not in self.events:
            return None
        line, self.events = self.events.split(b"\n", 1)
        return line.decode()

    def event_other_than(self, ignored, seconds=WAIT):
        while (e := self.event(seconds)) == ignored:
            pass
        return e

    def modes(self):
        return termios.tcgetattr(self.slave)

    def pending_input(self):
        """Whatever was typed and is still unread, read in non-canonical mode:
        in canonical mode an unfinished line would not be seen."""
        modes = termios.tcgetattr(self.slave)
        raw = list(modes)
        raw[3] &= ~(termios.ICANON | termios.ECHO)
        raw[6] = list(raw[6])
        raw[6][termios.VMIN] = 0
        raw[6][termios.VTIME] = 2  # tenths of a second
        termios.tcsetattr(self.slave, termios.TCSANOW, raw)
        flags = fcntl.fcntl(self.slave, fcntl.F_GETFL)
        fcntl.fcntl(self.slave, fcntl.F_SETFL, flags & ~os.O_NONBLOCK)
        try:
            left = b""
            while chunk := os.read(self.slave, 100):
                left += chunk
            return left
        finally:
            fcntl.fcntl(self.slave, fcntl.F_SETFL, flags)
            termios.tcsetattr(self.slave, termios.TCSANOW, modes)

    def close(self):
        if self.shell is None:
            return
        try:
            os.kill(self.shell, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.shell, 0)
        self.shell = None
        for fd in (self.master, self.slave, self.control, self.reports):
            os.close(fd)


def single_key_mode(modes):
    return not (modes[3] & (termios.ICANON | termios.ECHO)) and not (modes[0] & termios.IXON)


def taking_keys(modes):
    """Single-key mode with a read returning each key as it comes, as the
    pause has it once the keyboard has been quiet after its prompt."""
    return single_key_mode(modes) and modes[6][termios.VMIN] == 1 and modes[6][termios.VTIME] == 0


class AtTerminal(unittest.TestCase):
    """The program at a terminal, and what a test asks of it. The script
    that runs the tests sets command (weekday, with the emulator that runs
    it in front where there is one) and emulated."""

    command = None
    emulated = False

    def start(self, **options):
        self.term = Session(self.command, How(**options), self.emulated)
        self.addCleanup(self.term.close)

    def reach_pause(self, typed=DATE, nonblocking=False, **options):
        """Starts the program, types its date and waits until the pause
        takes its key."""
        self.start(**options)
        if nonblocking:
            self.make_nonblocking()
        self.assertTrue(self.term.read_until(b"\n"), "no prompt")
        self.term.type(typed)
        self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
        self.wait_for_keys()

    def wait_for_keys(self):
        """Waits until the pause takes its key: once the keyboard has been
        quiet a moment after the prompt, the terminal is in single-key mode
        with reads of one key each (VMIN 1)."""
        deadline = time.monotonic() + WAIT
        while not taking_keys(self.term.modes()):
            self.assertLess(time.monotonic(), deadline, "the pause never took its key")
            self.term.drain()
            time.sleep(0.01)

    def press(self, keys):
        """Types keys once the pause takes its key."""
        self.wait_for_keys()
        self.term.type(keys)

    def make_nonblocking(self):
        """As another program may leave the terminal: O_NONBLOCK on."""
        flags = fcntl.fcntl(self.term.slave, fcntl.F_GETFL)
        fcntl.fcntl(self.term.slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        return flags | os.O_NONBLOCK

    def stop_by(self, stop):
        """Ctrl+Z (typed), or a stop signal (sent)."""
        if isinstance(stop, bytes):
            self.term.type(stop)
        else:
            self.term.tell(f"kill {stop}")

    def written_after_pause(self, settle=True):
        """What the program wrote after its pause prompt, once whatever was
        coming has come (settle=False: right after still_waiting, which let
        it come)."""
        if settle:
            self.term.read_until(b"\0", seconds=SETTLE)
        self.term.drain()
        return self.term.seen.split(PAUSE, 1)[1]

    def resume_and_finish(self):
        """fg: the prompt again on a line of its own, single keys, and a key
        that ends the pause with the terminal put back."""
        self.term.tell("fg")
        self.assertTrue(self.term.read_until(b"\r" + PAUSE),
                        f"no pause prompt on a line of its own after fg: {self.term.seen!r}")
        self.assertTrue(single_key_mode(self.term.modes()), "no single keys after fg")
        self.assertEqual(self.term.event_other_than("continued", SETTLE), None, "stopped again")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assert_modes_restored()

    def still_waiting(self):
        return self.term.event(SETTLE) is None

    def assert_ends(self, how):
        self.assertEqual(self.term.event_other_than("continued"), how)

    def assert_modes_restored(self):
        self.assertEqual(self.term.modes(), self.term.modes_before)


def main(script, tests, extra=()):
    """The command line of a script of tests at a terminal,

        SCRIPT [--emulated] [--jobs=N] [--only=TEST] [EXTRA=VALUE...] -- COMMAND...

    (the platform options ctest gives every script are taken and of no
    matter): runs the tests side by side, each in a process and on a
    terminal of its own, N at a time (4 unless --jobs says otherwise;
    --jobs=1 runs them one after another in this process), or --only the
    one named. Sets AtTerminal.command and .emulated, and the extras named
    (--probe=LIB gives AtTerminal.probe, --held-enter=EXE
    AtTerminal.held_enter); returns the exit status."""
    argv = sys.argv[1:]
    if "--" not in argv or argv.index("--") == len(argv) - 1:
        sys.exit(f"usage: {os.path.basename(script)} [--emulated] [--jobs=N] [--only=TEST]"
                 + "".join(f" [{name}=...]" for name in extra) + " -- COMMAND...")
    options, command = argv[:argv.index("--")], argv[argv.index("--") + 1:]
    given = dict(o.split("=", 1) for o in options if "=" in o)
    flags = {o for o in options if "=" not in o} - {"--crlf"}
    given.pop("--pause-command", None)
    if flags - {"--emulated"} or set(given) - {"--only", "--jobs", *extra}:
        sys.exit(f"{os.path.basename(script)}: unknown options {sorted(flags | set(given))}")
    AtTerminal.command = command
    AtTerminal.emulated = "--emulated" in flags
    for name in extra:
        setattr(AtTerminal, name.lstrip("-").replace("-", "_"), given.get(name))
    if "--only" in given:
        suite = unittest.TestSuite([tests(given["--only"])])
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 1 if not result.wasSuccessful() else harness.SKIPPED if result.skipped else 0
    jobs = int(given.get("--jobs", 4))
    if jobs == 1:
        return harness.unittest_main([tests])
    return side_by_side(script, tests, jobs, [o for o in options if not o.startswith("--jobs=")],
                        command)


def side_by_side(script, tests, jobs, options, command):
    """Runs each test of `tests` in a process of its own, `jobs` at a time:
    each spends its time waiting for the program, and the tests do not share
    a terminal. Prints what each said; returns the exit status."""
    names = unittest.defaultTestLoader.getTestCaseNames(tests)

    def run(name):
        done = subprocess.run([sys.executable, script, *options, f"--only={name}", "--", *command],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(run, names))
    for _, said in results:
        print(said.rstrip("\n"))
    failed = [name for name, (status, _) in zip(names, results) if status not in (0, harness.SKIPPED)]
    skipped = sum(status == harness.SKIPPED for status, _ in results)
    print(f"{len(names) - len(failed) - skipped} of {len(names)} tests passed, {skipped} skipped"
          + (f"; failed: {', '.join(failed)}" if failed else ""))
    return 1 if failed else harness.SKIPPED if skipped else 0
