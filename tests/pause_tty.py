#!/usr/bin/env python3
"""The pause at a real terminal: a program runs on a pseudo-terminal and is
answered as a person would answer it.

    pause_tty.py -- COMMAND...

COMMAND is weekday, with the emulator that runs it in front where there is
one; only its prompt, one typed line and the pause matter here.
"""

import errno
import fcntl
import os
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

import dialogue

COMMAND = None
PAUSE = dialogue.PAUSE_TEXT.rstrip("\n").encode("ascii")  # the prompt, before the key
WAIT = 60  # seconds to wait for something that must come


class Terminal:
    """A program started on the slave side of a fresh pseudo-terminal, which
    is its controlling terminal, so Ctrl+C typed there reaches it."""

    def __init__(self, command):
        self.master, self.slave = os.openpty()
        self.modes_before = termios.tcgetattr(self.slave)
        slave = self.slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                                     preexec_fn=controlling_terminal, close_fds=True)
        self.seen = b""

    def type(self, keys):
        os.write(self.master, keys)

    def read_until(self, marker):
        deadline = time.monotonic() + WAIT
        while marker not in self.seen and time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                try:
                    self.seen += os.read(self.master, 4096)
                except OSError as e:
                    if e.errno != errno.EIO:
                        raise
                    break
        return marker in self.seen

    def still_waiting(self, seconds=0.5):
        time.sleep(seconds)
        return self.proc.poll() is None

    def end(self):
        try:
            status = self.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            status = "hung"
        self.drain()
        return status

    def drain(self):
        while True:
            ready, _, _ = select.select([self.master], [], [], 0.2)
            if not ready:
                return
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.seen += chunk

    def pending_input(self):
        """Bytes typed at the terminal that nobody has read."""
        count = bytearray(4)
        fcntl.ioctl(self.slave, termios.FIONREAD, count)
        return int.from_bytes(count, sys.byteorder)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)


class PauseAtTerminal(unittest.TestCase):
    def setUp(self):
        self.term = Terminal(COMMAND)
        self.addCleanup(self.term.close)
        self.assertTrue(self.term.read_until(b"\n"), "no prompt")

    def reach_pause(self, typed):
        self.term.type(typed)
        self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")

    def assert_modes_restored(self):
        self.assertEqual(termios.tcgetattr(self.term.slave), self.term.modes_before)

    def test_waits_for_one_key_without_echo(self):
        self.reach_pause(b"15/3/2008\n")
        self.assertTrue(self.term.still_waiting(), "did not wait for a key")
        self.term.type(b"k")
        self.assertEqual(self.term.end(), 0)
        after = self.term.seen.split(PAUSE, 1)[1]
        self.assertEqual(after, b"\r\n", "the key was echoed, or more was written")
        self.assert_modes_restored()

    def test_rest_of_the_typed_line_does_not_end_the_wait(self):
        self.reach_pause(b"15/3/2008 e mais texto 12 34\n")
        self.assertTrue(self.term.still_waiting(), "the rest of the line ended the wait")
        self.term.type(b" ")
        self.assertEqual(self.term.end(), 0)
        self.assert_modes_restored()

    def test_lines_typed_ahead_do_not_end_the_wait(self):
        self.reach_pause(b"15/3/2008\nlinha seguinte\n\n")
        self.assertTrue(self.term.still_waiting(), "typed-ahead lines ended the wait")
        self.term.type(b"\n")
        self.assertEqual(self.term.end(), 0)
        self.assert_modes_restored()

    def test_a_key_of_several_bytes_is_taken_whole(self):
        self.reach_pause(b"15/3/2008\n")
        self.term.type(b"\x1b[A")  # the up arrow
        self.assertEqual(self.term.end(), 0)
        self.assertEqual(self.term.pending_input(), 0, "part of the key was left for the shell")
        self.assert_modes_restored()

    def test_ctrl_c_interrupts_and_restores_the_terminal(self):
        self.reach_pause(b"15/3/2008\n")
        self.term.type(b"\x03")
        self.assertEqual(self.term.end(), -signal.SIGINT)
        self.assert_modes_restored()


if __name__ == "__main__":
    split = sys.argv.index("--")
    COMMAND = sys.argv[split + 1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
