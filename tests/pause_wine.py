#!/usr/bin/env python3
"""The pause of a Windows program under Wine on a terminal, which Wine makes
a real console of: the pause is the command processor's own, and keys
typed a moment after the line must not end it before the result can be
read.

    pause_wine.py [--emulated] -- COMMAND...

COMMAND is weekday.exe with Wine in front.
"""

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


if __name__ == "__main__":
    sys.exit(jobshell.main(__file__, PauseInAWindowsConsole))
