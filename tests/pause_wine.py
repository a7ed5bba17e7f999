#!/usr/bin/env python3
"""The pause of a Windows program under Wine on a terminal, which Wine makes
a real console of: the pause is the command processor's own, and keys
typed a moment after the line must not end it before the result can be
read.

    pause_wine.py [--emulated] --held-enter=HELD_ENTER.EXE -- COMMAND...

COMMAND is weekday.exe with Wine in front; HELD_ENTER.EXE holds a key down
at the console as its keyboard reports it (held_enter.c).
"""

import os
import re
import sys
import termios
import time

import jobshell
from harness import WAIT
from jobshell import DATE, AtTerminal, How, Session

class PauseInAWindowsConsole(AtTerminal):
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
                    term = Session(self.command, How(), self.emulated)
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


    def test_a_key_held_since_the_line_does_not_end_the_pause_by_its_repeats(self):
        # The line's Enter held down, its first repeat once held a while
        # (250, 500, 660 ms), then one every 33 ms: a terminal sends them as
        # keys, each let go as soon as pressed, and the pause drops them
        # all; a key pressed once the key is let go ends it. A try on which
        # the machine stretched the wait past the moment is made again.
        for delay in (0.25, 0.5, 0.66):
            with self.subTest(delay=delay):
                for _ in range(10):
                    term = Session(self.command, How(), self.emulated)
                    self.addCleanup(term.close)
                    self.until_shown(term, b"informe o dia, mes e ano")
                    self.until_wine_reads(term)
                    term.type(DATE.replace(b"\n", b"\r"))
                    pressed = time.monotonic()
                    time.sleep(delay)
                    first, last, steady = time.monotonic() - pressed, time.monotonic(), True
                    while time.monotonic() - pressed < delay + 0.4:
                        term.type(b"\r")
                        time.sleep(0.033)
                        steady, last = steady and time.monotonic() - last < 0.1, time.monotonic()
                    if first < 0.69 and steady:
                        break
                    term.close()
                self.until_shown(term, b"o dia da semana e sabado")
                self.assertIsNone(term.event(2.0), f"a repeat ended the pause: {self.shown(term)!r}")
                for _ in range(6):
                    term.type(b"k")
                    if (ended := term.event(5.0)) is not None:
                        break
                self.assertEqual(ended, "exited 0")

    def test_a_key_held_since_the_result_counts_only_once_let_go_and_pressed_again(self):
        # A console reports each key let go: the line's Enter held down for
        # 3 s, its repeats coming all along (held_enter.exe writes them as
        # the keyboard would), ends no pause, however long past the moment
        # it repeats; a key pressed after it is let go does.
        def windows(path):
            return "Z:" + os.path.abspath(path).replace("/", "\\")
        wine, program = self.command[:-1], self.command[-1]
        term = Session(wine + ["cmd", "/c", f"start /b {windows(self.held_enter)} & {windows(program)}"],
                       How(), self.emulated)
        self.addCleanup(term.close)
        self.until_shown(term, b"o dia da semana e sabado")
        self.assertIsNone(term.event(4.0), f"a repeat of the held key ended the pause: {self.shown(term)!r}")
        for _ in range(6):
            term.type(b"k")
            if (ended := term.event(5.0)) is not None:
                break
        self.assertEqual(ended, "exited 0")

if __name__ == "__main__":
    sys.exit(jobshell.main(__file__, PauseInAWindowsConsole, extra=("--held-enter",)))
