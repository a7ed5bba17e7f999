#!/usr/bin/env python3
"""The pause at a real terminal: the program runs on a pseudo-terminal as a
job of a small job-control shell of our own, and is answered, suspended,
resumed and signalled as a person and their shell would.

    pause_tty.py [--emulated] [--by-line | --probe=LIB] [--jobs=N] -- COMMAND...

COMMAND is weekday, with the emulator that runs it in front where there is
one; only its prompt, one typed line and the pause matter here. With
--by-line, only that the pause waits for a typed line, as it does where the
system has no terminal control (WASI). With a Windows build's --crlf,
only that keys typed a moment after the line leave the command
processor's pause waiting, under Wine on the terminal. With --probe, only that every
change of the terminal is made with the signals the program serves held
back, as the probe LIB (held_back_probe.c, preloaded) reports.

The tests run side by side, each in a process and on a terminal of its
own, N at a time (4 unless --jobs says otherwise; --jobs=1 runs them one
after another in this process); --only=TEST runs one test alone.

The shell is the session leader of the terminal: it starts the program as
a job in a process group of its own, in the foreground, takes the terminal
back when the job stops, and on the test's word runs `fg`, `bg` and `kill`
as bash does (a signal to a stopped job is followed by SIGCONT).
"""

import concurrent.futures
import errno
import fcntl
import itertools
import os
import re
import resource
import select
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

import dialogue

COMMAND = None
EMULATED = False
PROBE = None  # the probe to preload, held_back_probe.c
PAUSE = dialogue.PAUSE_TEXT.rstrip("\n").encode("ascii")  # the prompt, before the key
DATE = b"15/3/2008\n"
WAIT = 60      # seconds to wait for something that must come
SETTLE = 0.5   # seconds in which something that must not happen would have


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


# The longest wait between two bytes of a paste, in seconds: below the 20 ms
# that the pause lets pass without a byte before it takes a paste as ended.
PASTE_PAUSE = 0.015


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


def job_shell(slave, command, how, control, report):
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
                        if left_stopped(pid, 0.015 if EMULATED else 0.01):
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

    def __init__(self, command, how):
        self.master, self.slave = os.openpty()
        self.modes_before = termios.tcgetattr(self.slave)
        control_read, self.control = os.pipe()
        self.reports, report_write = os.pipe()
        self.shell = os.fork()
        if self.shell == 0:
            os.close(self.control)
            os.close(self.reports)
            job_shell(self.slave, command, how, control_read, report_write)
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


# Signals whose default action ends a program; each must put the terminal
# back and then end the program by itself.
ENDING_SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU,
                  signal.SIGSYS, signal.SIGABRT]
# ... and those of a crash, sent as they would come of one.
CRASH_SIGNALS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGTRAP]
STOPS = [b"\x1a", signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU]
for name in ("SIGIO", "SIGPWR"):
    if hasattr(signal, name) and sys.platform.startswith("linux"):
        ENDING_SIGNALS.append(getattr(signal, name))
# The real-time signals that every C library lets a program serve: musl
# keeps the lowest three of the kernel's (up to SIGRTMIN + 1 as glibc counts)
# for itself.
REAL_TIME_SIGNALS = ([signal.SIGRTMIN + 2, signal.SIGRTMAX] if hasattr(signal, "SIGRTMIN")
                     else [])


def signal_name(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return f"signal {sig}"


class AtTerminal(unittest.TestCase):
    """The program at a terminal, and what a test asks of it."""

    def start(self, **options):
        self.term = Session(COMMAND, How(**options))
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


class PauseAtTerminal(AtTerminal):
    def test_waits_for_one_key_without_echo(self):
        self.reach_pause()
        self.assertTrue(self.still_waiting(), "did not wait for a key")
        self.assertTrue(single_key_mode(self.term.modes()))
        self.press(b"k")
        self.assert_ends("exited 0")
        self.term.read_until(PAUSE + b"\r\n", seconds=SETTLE)
        self.assertEqual(self.term.seen.split(PAUSE, 1)[1], b"\r\n",
                         "the key was echoed, or more was written")
        self.assert_modes_restored()

    def test_what_was_typed_before_the_prompt_does_not_end_the_wait(self):
        for typed in (b"15/3/2008 e mais texto 12 34\n", b"15/3/2008\nlinha seguinte\n\n"):
            with self.subTest(typed=typed):
                self.reach_pause(typed)
                self.assertTrue(self.still_waiting(), "what was typed before ended the wait")
                self.term.type(b" ")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "typed-ahead input was kept")
                self.assert_modes_restored()

    def test_keys_typed_a_moment_after_the_line_do_not_end_the_pause(self):
        # A second Enter 80 ms after the line's, and a key held down for a
        # second after it: typed before the result could be read, they are
        # dropped, and the pause takes the key that comes once the keyboard
        # has been quiet a moment.
        rows = [("a second Enter", [(0.08, b"\n")]), ("a key held down", [(0.03, b"k")] * 33)]
        for what, after in rows:
            with self.subTest(what):
                # A try on which the machine held the typing up for longer
                # than the moment proves nothing, and is made again.
                for _ in range(10):
                    self.start()
                    self.assertTrue(self.term.read_until(b"\n"), "no prompt")
                    self.term.type(DATE)
                    last = time.monotonic()
                    longest = 0
                    for gap, key in after:
                        time.sleep(gap)
                        longest, last = max(longest, time.monotonic() - last), time.monotonic()
                        self.term.type(key)
                    if longest < 0.2:
                        break
                    self.term.close()
                self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
                self.assertTrue(self.still_waiting(), "a key typed before the result ended the pause")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "a dropped key was left")
                self.assert_modes_restored()

    def test_a_key_of_several_bytes_is_taken_whole_even_in_pieces(self):
        keys = [
            [b"\x1b[A"],                    # up arrow
            [b"\x1b", b"[A"],               # ... its bytes 30 ms apart
            [b"\x1b[", b"1;5", b"C"],       # Ctrl+right arrow, in three pieces
            [b"\x1b", b"O", b"P"],          # F1
            [b"\x1b[[A"],                   # F1 on the Linux console
            [b"\xc3", b"\xa9"],             # e with an acute accent, in UTF-8
            [b"\xe2\x82", b"\xac"],         # the euro sign
            [b"\x1b"],                      # Esc alone
            [b"\x1b", b"\xc3\xa9"],          # Alt+e acute, with Alt sending Esc
            [b"\x1b\xc3\xa7"],               # Alt+c cedilla
            [b"\x1b\x1b[A"],                # Alt+up arrow
            [b"\x1b", b"\x1b[", b"A"],
            [b"\x1bO5P"],                   # Ctrl+F1: SS3 with a parameter
            [b"\x1bO", b"5", b"P"],
        ]
        for pieces in keys:
            with self.subTest(key=pieces):
                self.reach_pause()
                for piece in pieces:
                    self.term.type(piece)
                    time.sleep(0.03)
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "part of the key was left")
                self.assert_modes_restored()

    def test_what_is_typed_after_the_key_is_left_for_the_next_reader(self):
        self.reach_pause()
        self.term.type(b"kls -l\n")
        self.assert_ends("exited 0")
        self.assertEqual(self.term.pending_input(), b"ls -l\n")
        self.assert_modes_restored()

    def test_ctrl_s_and_ctrl_q_are_keys(self):
        for key in (b"\x13", b"\x11"):
            with self.subTest(key=key):
                self.reach_pause()
                self.term.type(key)
                self.assert_ends("exited 0")
                self.assertTrue(self.term.read_until(PAUSE + b"\r\n"),
                                "the output stopped after the key")
                self.assert_modes_restored()

    def test_suspend_puts_the_terminal_back_and_resume_takes_it_again(self):
        # Ctrl+Z, and the two signals of a job that touches the terminal
        # from the background.
        for stop in (b"\x1a", signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(stop=stop):
                self.reach_pause()
                if isinstance(stop, bytes):
                    self.term.type(stop)
                    stop = signal.SIGTSTP
                else:
                    self.term.tell(f"kill {stop}")
                self.assertEqual(self.term.event(), f"stopped {stop}")
                self.assert_modes_restored()
                self.resume_and_finish()

    def test_resumed_in_the_background_it_stops_again_until_fg(self):
        # Suspended by Ctrl+Z, and by kill -STOP as dash and busybox sh leave
        # it: they set no modes of their own, so the pause's stay on the
        # terminal while it is stopped and in the background; fg and a key
        # must still end with the modes of before.
        for stop in (b"\x1a", signal.SIGSTOP):
            with self.subTest(stop=stop):
                self.reach_pause()
                self.stop_by(stop)
                stopped_by = signal.SIGTSTP if stop == b"\x1a" else stop
                self.assertEqual(self.term.event(), f"stopped {stopped_by}")
                self.term.tell("bg")
                self.assertEqual(self.term.event_other_than("continued"), f"stopped {signal.SIGTTIN}")
                if stop == b"\x1a":
                    self.assert_modes_restored()
                self.resume_and_finish()

    def test_a_signal_that_ends_the_program_puts_the_terminal_back_first(self):
        # qemu keeps real-time signals for itself and hands the program
        # others in their place, so they are tried only where it runs natively.
        for sig in ENDING_SIGNALS + CRASH_SIGNALS + ([] if EMULATED else REAL_TIME_SIGNALS):
            with self.subTest(signal=signal_name(sig)):
                self.reach_pause()
                if sig == signal.SIGINT:
                    self.term.type(b"\x03")
                else:
                    self.term.tell(f"kill {sig}")
                self.assert_ends(f"signaled {sig}")
                self.assert_modes_restored()

    def test_a_suspended_program_ends_at_once_when_killed(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signal.Signals(sig).name):
                self.reach_pause()
                self.term.type(b"\x1a")
                self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
                self.term.tell(f"kill {sig}")
                self.assert_ends(f"signaled {sig}")
                self.assert_modes_restored()

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP, signal.SIGTSTP):
            with self.subTest(signal=signal.Signals(sig).name):
                self.reach_pause(ignored=[sig])
                if sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTSTP):
                    self.term.type({signal.SIGINT: b"\x03", signal.SIGQUIT: b"\x1c",
                                    signal.SIGTSTP: b"\x1a"}[sig])
                else:
                    self.term.tell(f"kill {sig}")
                self.assertTrue(self.still_waiting(), "an ignored signal ended the wait")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assert_modes_restored()

    def test_does_not_wait_on_a_terminal_that_is_not_its_own(self):
        # In the background, where reading the terminal fails (SIGTTIN
        # ignored), and in a session of its own, with no terminal at all.
        for how in ("background", "own session"):
            with self.subTest(how=how):
                if how == "background":
                    self.start(background=True, ignored=[signal.SIGTTIN])
                else:
                    self.start(own_session=True)
                    self.assertTrue(self.term.read_until(b"\n"), "no prompt")
                    self.term.type(DATE)
                self.assert_ends("exited 0")
                self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
                self.assert_modes_restored()

    def test_a_non_blocking_terminal_still_waits(self):
        self.start()
        flags = fcntl.fcntl(self.term.slave, fcntl.F_GETFL)
        fcntl.fcntl(self.term.slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        self.assertTrue(self.term.read_until(b"\n"), "no prompt")
        self.assertTrue(self.still_waiting(), "did not wait for the date")
        self.term.type(DATE)
        self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
        self.assertIn(b"sabado", self.term.seen)
        self.assertTrue(self.still_waiting(), "did not wait for a key")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assertEqual(fcntl.fcntl(self.term.slave, fcntl.F_GETFL), flags | os.O_NONBLOCK,
                         "the terminal's flags were not put back")
        self.assert_modes_restored()

    def test_a_byte_that_does_not_belong_to_the_key_is_left_for_the_next_reader(self):
        # The reader takes the byte to see that it does not belong, and
        # hands it back to the terminal, where the system lets it.
        keys = [
            ([b"\xe0", b"ab"], b"ab", True),        # a Latin-1 letter, then two keys
            ([b"\xe2\x82", b"b"], b"b", True),      # a UTF-8 character cut short
            ([b"\x1b", b"\x80"], b"\x80", True),     # Esc, then a byte that is no key
            ([b"\xc0\xa9"], b"\xa9", False),         # bytes that start no key: one each
            ([b"\xff", b"x"], b"x", False),
        ]
        for pieces, left, handed_back in keys:
            with self.subTest(key=pieces):
                if handed_back and not can_hand_back():
                    self.skipTest("this system does not let a program hand input back (TIOCSTI)")
                self.reach_pause()
                for piece in pieces:
                    self.term.type(piece)
                    time.sleep(0.03)
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), left)
                self.assert_modes_restored()

    def test_a_byte_handed_back_keeps_its_place_before_a_paste(self):
        # A key whose next byte is handed back, and at once a paste: what
        # the terminal can hold comes out whole and in order; what it
        # cannot leaves at most the byte handed back lost, the rest in order.
        if not can_hand_back():
            self.skipTest("this system does not let a program hand input back (TIOCSTI)")
        for lead in (b"\xc3", b"\xe9"):
            for lines in (700, 2000):
                with self.subTest(lead=lead, lines=lines):
                    pasted = b"".join(b"%d\n" % i for i in range(lines))
                    self.reach_pause()
                    writer = threading.Thread(target=self.term.type, args=(lead + pasted,))
                    writer.start()
                    self.assert_ends("exited 0")
                    left = self.term.pending_input()
                    writer.join()
                    wanted = (pasted,) if len(pasted) < 4000 else (pasted, pasted[1:])
                    self.assertIn(left, wanted, f"the paste was reordered or cut: {len(pasted)} "
                                  f"bytes typed, {len(left)} left, the first difference at "
                                  f"byte {first_difference(left, pasted)}")
                    self.assert_modes_restored()

    def test_a_paste_coming_byte_by_byte_after_a_broken_key_keeps_its_order(self):
        # Right after the lead byte of a key that never comes whole, a paste
        # arrives a byte at a time, as over a 115,200-baud line (87
        # microseconds a byte) and faster: the pause hands the first byte
        # back only once the paste has paused, and nothing is reordered.
        if not can_hand_back():
            self.skipTest("this system does not let a program hand input back (TIOCSTI)")
        pasted = b"".join(b"%d\n" % i for i in range(300))
        for gap_us, trial in itertools.product((87, 30), range(3)):
            with self.subTest(gap_us=gap_us, trial=trial):
                # A paste that pauses (the writer left waiting on a loaded
                # machine) is one the pause may take as ended: such a try
                # proves nothing and is made again.
                for _ in range(10):
                    self.reach_pause()
                    steady = self.type_steadily(b"\xc3" + pasted, gap_us / 1e6)
                    left = self.term.pending_input()
                    if steady:
                        break
                    self.term.close()
                self.assertEqual(left, pasted, f"reordered from byte {first_difference(left, pasted)}")
                self.assert_modes_restored()

    def type_steadily(self, keys, gap):
        """Types keys a byte every `gap` seconds, from a process of its own
        (steady, as a line is), until the program ends; returns whether no
        byte came more than PASTE_PAUSE after the one before."""
        writer = os.fork()
        if writer == 0:
            longest = 0
            try:
                last = time.perf_counter()
                for byte in keys:
                    until = last + gap
                    while (now := time.perf_counter()) < until:
                        pass
                    self.term.type(bytes([byte]))
                    longest, last = max(longest, now - last), now
            finally:
                os._exit(0 if longest < PASTE_PAUSE else 1)
        self.assert_ends("exited 0")
        _, status = os.waitpid(writer, 0)
        return os.waitstatus_to_exitcode(status) == 0

    def test_a_stop_blocked_by_whoever_started_the_program_stops_nothing(self):
        # A launcher that blocks the stops: they stay pending, and the pause
        # takes its key as if none had come.
        for stop in (b"\x1a", signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(stop=stop):
                sig = signal.SIGTSTP if isinstance(stop, bytes) else stop
                self.reach_pause(blocked=[sig])
                self.stop_by(stop)
                self.assertTrue(self.still_waiting(), "the pause stopped or ended")
                self.assertTrue(single_key_mode(self.term.modes()), "single keys were lost")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assert_modes_restored()

    def test_where_tiocsti_is_refused_only_the_byte_handed_back_is_lost(self):
        if not can_refuse_tiocsti():
            self.skipTest("no seccomp filter to refuse TIOCSTI with on this machine")
        for errno_value in (errno.EIO, errno.EPERM):
            with self.subTest(errno=errno.errorcode[errno_value]):
                self.reach_pause(refuse_tiocsti=errno_value)
                self.term.type(b"\xc3ls\npwd\n")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"s\npwd\n")
                self.assert_modes_restored()

    def test_a_byte_handed_back_passes_the_input_processing_once(self):
        if not can_hand_back():
            self.skipTest("this system does not let a program hand input back (TIOCSTI)")
        # With inlcr (and icrnl) a typed CR comes as NL and NL as CR; with
        # parmrk a 0xFF comes doubled. The next reader must get them so,
        # not processed again.
        rows = [(termios.INLCR, b"\xc3x\r\n", b"x\n\r"),
                (termios.PARMRK, b"\xc3\xff", b"\xff\xff")]
        for iflag, typed, left in rows:
            with self.subTest(typed=typed):
                self.reach_pause(typed=DATE.replace(b"\n", b"\r"), iflag=iflag)
                if iflag == termios.PARMRK:
                    modes = self.term.modes()
                    modes[0] &= ~termios.ISTRIP
                    termios.tcsetattr(self.term.slave, termios.TCSANOW, modes)
                self.term.type(typed)
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), left)

    def test_a_long_escape_sequence_and_one_that_ends_in_a_tilde_are_taken_whole(self):
        for key in (b"\x1b[3~", b"\x1b[" + b"1;" * 20 + b"~", b"\x1b[" + b"1;" * 200 + b"5D"):
            with self.subTest(key=key[:12]):
                self.reach_pause()
                self.term.type(key)
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "part of the key reached the shell")
                self.assert_modes_restored()

    def test_half_a_key_then_a_suspend_waits_for_a_key_anew_after_fg(self):
        for half in (b"\x1b", b"\xc3", b"\x1b["):
            with self.subTest(half=half):
                self.reach_pause()
                self.term.type(half)
                time.sleep(0.02)
                self.term.type(b"\x1a")
                self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
                self.assert_modes_restored()
                self.term.tell("fg")
                self.assertTrue(self.term.read_until(b"\r" + PAUSE), "no pause prompt after fg")
                time.sleep(0.3)  # beyond the time a key's bytes may take
                self.assertIsNone(self.term.event_other_than("continued", SETTLE),
                                  "the pause ended by itself after fg")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"")
                self.assert_modes_restored()

    def test_a_stop_continued_at_once_never_leaves_the_program_stopped(self):
        # A parent that continues its job 20 to 100 microseconds after
        # stopping it, without taking the terminal, with each of the three
        # stops a program can catch: whichever comes first, the program
        # runs on.
        self.reach_pause(keep_terminal=True)
        for sig in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(signal=signal_name(sig)):
                self.term.tell(f"stop-and-continue {sig} 100")
                self.assertEqual(self.term.event(), "left stopped 0 of 100")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assert_modes_restored()

    def test_with_sigcont_ignored_after_sigstop_and_another_programs_modes_the_pause_goes_on(self):
        self.reach_pause(ignored=[signal.SIGCONT])
        self.term.tell(f"kill {signal.SIGSTOP}")
        self.assertEqual(self.term.event(), f"stopped {signal.SIGSTOP}")
        termios.tcsetattr(self.term.slave, termios.TCSANOW, self.term.modes_before)  # canonical
        self.term.tell("fg")
        self.assertTrue(self.term.read_until(b"\r" + PAUSE), "no pause prompt after fg")
        self.assertTrue(single_key_mode(self.term.modes()), "no single keys after fg")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assert_modes_restored()

    # Started as the first process of its terminal (xterm -e, an IDE's
    # console, a tmux window, script), the program is where no shell could
    # resume it, and the kernel discards every stop.

    def test_a_stop_that_cannot_happen_leaves_the_pause_as_it_was(self):
        for stop in STOPS:
            for nonblocking in (False, True):
                with self.subTest(stop=stop, nonblocking=nonblocking):
                    self.reach_pause(leader=True, nonblocking=nonblocking)
                    self.stop_by(stop)
                    self.assertTrue(self.still_waiting(), "the pause ended or stopped")
                    self.assertTrue(single_key_mode(self.term.modes()), "single keys were lost")
                    self.assertEqual(self.written_after_pause(settle=False), b"",
                                     "something was written")
                    self.term.type(b"kls\n")
                    self.assert_ends("exited 0")
                    self.assertEqual(self.term.pending_input(), b"ls\n")
                    self.assert_modes_restored()

    def test_ctrl_z_with_keys_after_it_loses_none_where_no_stop_can_happen(self):
        self.reach_pause(leader=True)
        self.term.type(b"\x1akls\n")  # the key comes before the handler can run
        self.assert_ends("exited 0")
        self.assertEqual(self.term.pending_input(), b"ls\n")
        self.assertEqual(self.written_after_pause(), b"\r\n", "something was echoed")
        self.assert_modes_restored()

    def test_a_stop_that_cannot_happen_leaves_the_read_as_it_was(self):
        for stop in STOPS:
            for nonblocking in (False, True):
                with self.subTest(stop=stop, nonblocking=nonblocking):
                    self.start(leader=True)
                    flags = self.make_nonblocking() if nonblocking else None
                    self.assertTrue(self.term.read_until(b"\n"), "no prompt")
                    self.stop_by(stop)
                    self.assertTrue(self.still_waiting(), "the read ended or stopped")
                    self.term.type(DATE)
                    self.assertTrue(self.term.read_until(PAUSE), f"no pause in {self.term.seen!r}")
                    self.assertIn(b"sabado", self.term.seen)
                    self.press(b"k")
                    self.assert_ends("exited 0")
                    if flags is not None:
                        self.assertEqual(fcntl.fcntl(self.term.slave, fcntl.F_GETFL), flags)
                    self.assert_modes_restored()

    # Resumed, the pause takes the terminal again whatever became of SIGCONT.

    def test_resume_takes_the_terminal_again_with_sigcont_ignored_or_blocked(self):
        for how in ({"ignored": [signal.SIGCONT]}, {"blocked": [signal.SIGCONT]}):
            with self.subTest(**{k: "SIGCONT" for k in how}):
                self.reach_pause(**how)
                self.term.type(b"\x1a")
                self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
                self.assert_modes_restored()
                self.resume_and_finish()

    def test_after_sigstop_the_modes_of_whoever_has_the_terminal_are_kept(self):
        # SIGSTOP cannot be caught: single-key mode stays on the terminal
        # while the program is stopped, and another program then sets its own.
        self.reach_pause()
        self.term.tell(f"kill {signal.SIGSTOP}")
        self.assertEqual(self.term.event(), f"stopped {signal.SIGSTOP}")
        theirs = self.others_modes()
        self.term.tell(f"kill {signal.SIGTERM}")
        self.assert_ends(f"signaled {signal.SIGTERM}")
        self.assertEqual(self.term.modes(), theirs, "the program set its modes from the background")

    def test_after_sigstop_and_fg_the_pause_takes_the_terminal_again(self):
        self.reach_pause()
        self.term.tell(f"kill {signal.SIGSTOP}")
        self.assertEqual(self.term.event(), f"stopped {signal.SIGSTOP}")
        self.others_modes()
        self.resume_and_finish()

    def others_modes(self):
        """Sets the modes another program (a line editor) would."""
        modes = termios.tcgetattr(self.term.slave)
        modes[0] &= ~termios.ICRNL
        modes[3] &= ~(termios.ICANON | termios.ECHO)
        termios.tcsetattr(self.term.slave, termios.TCSANOW, modes)
        return termios.tcgetattr(self.term.slave)

    def test_a_sigcont_that_follows_no_stop_changes_nothing(self):
        self.reach_pause()
        self.term.tell(f"kill {signal.SIGCONT}")
        self.assertTrue(self.still_waiting())
        self.assertEqual(self.written_after_pause(settle=False), b"", "the prompt was shown again")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assert_modes_restored()

    def test_the_prompt_is_shown_again_only_on_the_terminal(self):
        # stdout sent to a file: the file gets the dialogue once, however
        # often the program is suspended and resumed.
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "out")
            self.start(stdout=path)
            self.term.type(DATE)
            deadline = time.monotonic() + WAIT
            while time.monotonic() < deadline:
                if os.path.exists(path) and PAUSE in open(path, "rb").read():
                    break
                time.sleep(0.05)
            for _ in range(2):
                self.term.type(b"\x1a")
                self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
                self.term.tell("fg")
                self.assertEqual(self.term.event(), "continued")
                self.assertTrue(self.still_waiting())
            self.press(b"k")
            self.assert_ends("exited 0")
            with open(path, "rb") as f:
                self.assertEqual(f.read(), b"informe o dia, mes e ano \no dia da semana e sabado \n"
                                 + PAUSE + b"\n")
            self.assert_modes_restored()



class ChangesHeldBack(AtTerminal):
    """With a probe preloaded (--probe LIB) that reports every change of the
    terminal's modes made while a signal the program serves could come in
    the middle: the program keeps its record of the terminal right only if
    none is."""

    def test_the_terminal_is_changed_only_with_the_signals_held_back(self):
        # Every way the pause changes its terminal: taking it, a stop held
        # back (Ctrl+Z) and stops taken by a handler, each resumed by fg, a
        # SIGCONT that follows no stop, and a key whose next byte is
        # handed back.
        with tempfile.TemporaryDirectory() as work:
            report = os.path.join(work, "report")
            self.reach_pause(env={"LD_PRELOAD": PROBE, "HELD_BACK_PROBE_REPORT": report})
            for stop in (b"\x1a", signal.SIGTTIN, signal.SIGTTOU):
                shown = self.term.seen.count(b"\r" + PAUSE)
                self.stop_by(stop)
                self.assertEqual(self.term.event_other_than("continued"),
                                 f"stopped {signal.SIGTSTP if isinstance(stop, bytes) else stop}")
                self.term.tell("fg")
                self.assertTrue(self.term.read_until(b"\r" + PAUSE, count=shown + 1),
                                "no pause prompt after fg")
            self.term.tell(f"kill {signal.SIGCONT}")
            self.assertIsNone(self.term.event_other_than("continued", SETTLE), "the pause ended")
            self.term.type(b"\xe0x")
            self.assert_ends("exited 0")
            self.assert_modes_restored()
            with open(report) as f:
                lines = f.read().splitlines()
            self.assertIn("held back: tcsetattr", lines, "the probe saw no change")
            self.assertEqual([line for line in lines if not line.startswith("held back")], [])


class PauseInAWindowsConsole(unittest.TestCase):
    """A Windows program under Wine on a terminal, which Wine makes a real
    console of: the pause is the command processor's own, and keys typed a
    moment after the line must not end it before the result can be read."""

    @staticmethod
    def shown(term):
        """The letters the console shows: Wine draws it with cursor moves
        (a space among them), which are left out, with the white space."""
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\s", b"", term.seen)

    def until_wine_reads(self, term):
        """Waits until Wine reads the terminal as a console does, key by key
        (no line editing): typed before that, a line would pass the
        terminal's own line editing, and its Enter reach Wine as Ctrl+J."""
        deadline = time.monotonic() + WAIT
        while term.modes()[3] & termios.ICANON:
            self.assertLess(time.monotonic(), deadline, "Wine never took the terminal")
            term.drain()
            time.sleep(0.01)

    def until_shown(self, term, text):
        text = re.sub(rb"\s", b"", text)
        deadline = time.monotonic() + WAIT
        while text not in self.shown(term) and time.monotonic() < deadline:
            term.read_until(b"\0", seconds=0.1)
        self.assertIn(text, self.shown(term))

    def test_keys_typed_a_moment_after_the_line_do_not_end_the_pause(self):
        rows = [("a second Enter", [(0.08, b"\r")]), ("a key held down", [(0.03, b"k")] * 20)]
        for what, after in rows:
            with self.subTest(what):
                # A try on which the machine held the typing up for longer
                # than the moment proves nothing, and is made again.
                for _ in range(10):
                    term = Session(COMMAND, How())
                    self.addCleanup(term.close)
                    self.until_shown(term, b"informe o dia, mes e ano")
                    self.until_wine_reads(term)
                    term.type(DATE.replace(b"\n", b"\r"))
                    last = time.monotonic()
                    longest = 0
                    for gap, key in after:
                        time.sleep(gap)
                        longest, last = max(longest, time.monotonic() - last), time.monotonic()
                        term.type(key)
                    if longest < 0.2:
                        break
                    term.close()
                self.until_shown(term, b"o dia da semana e sabado")
                self.assertIsNone(term.event(2.0), f"the pause ended: {self.shown(term)!r}")
                # A key, typed again where the command processor was not yet
                # reading (a loaded machine), ends it.
                for _ in range(6):
                    term.type(b"k")
                    if (ended := term.event(5.0)) is not None:
                        break
                self.assertEqual(ended, "exited 0")


class PauseByLineAtTerminal(unittest.TestCase):
    """Where the system has no terminal control (WASI), the pause waits at a
    terminal for a line, and goes on after it."""

    def test_waits_for_a_line_at_a_terminal(self):
        term = Session(COMMAND, How())
        self.addCleanup(term.close)
        self.assertTrue(term.read_until(b"\n"), "no prompt")
        term.type(DATE)
        self.assertTrue(term.read_until(PAUSE), f"no pause text in {term.seen!r}")
        self.assertIn(b"sabado", term.seen)
        self.assertIsNone(term.event(SETTLE), "did not wait for the user")
        term.type(b"k\n")
        self.assertEqual(term.event_other_than("continued"), "exited 0")
        term.read_until(b"\r\n\r\n", seconds=SETTLE)
        self.assertEqual(term.seen.split(PAUSE, 1)[1], b"k\r\n\r\n",
                         "more than the typed line and the line end was written")

    def test_what_was_typed_before_the_pause_does_not_end_it(self):
        # The rest of a line far longer than a C library's usual buffer, the
        # longest lines a terminal holds (4095 characters and the line end:
        # longer ones it cuts), and a line ended by Ctrl+D in its middle,
        # which nothing follows.
        # Started side by side, since each waits for Node.js to start.
        longest = [DATE.rstrip(b"\n") + b" " * (length - 9) + b"\n" for length in range(4088, 4097)]
        rows = [DATE.rstrip(b"\n") + b" " * 1500 + b"\n", *longest, b"15/3/2008 x\x04"]
        sessions = []
        for typed in rows:
            sessions.append(Session(COMMAND, How()))
            self.addCleanup(sessions[-1].close)

        def each(step):
            for typed, term in zip(rows, sessions):
                with self.subTest(typed=typed[:20], length=len(typed)):
                    step(typed, term)

        def reach_pause(typed, term):
            self.assertTrue(term.read_until(b"\n"), "no prompt")
            term.type(typed)
            self.assertTrue(term.read_until(PAUSE), f"no pause text in {term.seen[-100:]!r}")

        ended_early = set()

        def still_waiting(typed, term):
            if term.event(0) is not None:
                ended_early.add(term)
                self.fail("did not wait for the user")
            term.type(b"k\n")

        def ends(typed, term):
            if term not in ended_early:
                self.assertEqual(term.event_other_than("continued"), "exited 0",
                                 "one line did not end the pause")

        each(reach_pause)
        time.sleep(SETTLE)
        each(still_waiting)
        each(ends)


def first_difference(a, b):
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def can_hand_back():
    """Whether a program may put input back into its terminal (TIOCSTI):
    Linux lets only privileged programs where dev.tty.legacy_tiocsti is 0."""
    try:
        with open("/proc/sys/dev/tty/legacy_tiocsti") as f:
            legacy = f.read().strip() != "0"
    except OSError:
        legacy = True
    return legacy or os.geteuid() == 0


def side_by_side(tests, jobs, options):
    """Runs each test of `tests` in a process of its own, `jobs` at a time:
    each spends its time waiting for the program, and the tests do not share
    a terminal. Prints what each said; returns the exit status."""
    names = unittest.defaultTestLoader.getTestCaseNames(tests)

    def run(name):
        done = subprocess.run([sys.executable, __file__, *options, f"--only={name}", "--", *COMMAND],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(run, names))
    for _, said in results:
        print(said.rstrip("\n"))
    failed = [name for name, (status, _) in zip(names, results) if status not in (0, dialogue.SKIPPED)]
    skipped = sum(status == dialogue.SKIPPED for status, _ in results)
    print(f"{len(names) - len(failed) - skipped} of {len(names)} tests passed, {skipped} skipped"
          + (f"; failed: {', '.join(failed)}" if failed else ""))
    return 1 if failed else dialogue.SKIPPED if skipped else 0


if __name__ == "__main__":
    options = sys.argv[1:sys.argv.index("--")] if "--" in sys.argv else ["?"]
    given = dict(o.split("=", 1) for o in options if "=" in o)
    flags = {o for o in options if "=" not in o}
    # A Windows build's platform options (dialogue.Platform) mark it.
    windows = "--crlf" in flags
    flags -= {"--crlf"}
    given.pop("--pause-command", None)
    if flags - {"--emulated", "--by-line"} or set(given) - {"--probe", "--only", "--jobs"} \
            or len(sys.argv) < 3:
        sys.exit("usage: pause_tty.py [--emulated] [--crlf] [--by-line | --probe=LIB] [--jobs=N]"
                 " [--only=TEST] -- COMMAND...")
    EMULATED = "--emulated" in flags
    PROBE = given.get("--probe")
    COMMAND = sys.argv[sys.argv.index("--") + 1:]
    tests = (PauseInAWindowsConsole if windows else PauseByLineAtTerminal if "--by-line" in flags
             else ChangesHeldBack if PROBE else PauseAtTerminal)
    if "--only" in given:
        suite = unittest.TestSuite([tests(given["--only"])])
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        sys.exit(1 if not result.wasSuccessful() else dialogue.SKIPPED if result.skipped else 0)
    jobs = int(given.get("--jobs", 4))
    if jobs > 1:
        sys.exit(side_by_side(tests, jobs, [o for o in options if not o.startswith("--jobs=")]))
    sys.exit(dialogue.unittest_main([tests]))
