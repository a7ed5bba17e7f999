#!/usr/bin/env python3
"""The pause where the system has no terminal control (WASI): at a terminal
it waits for a line, and goes on after it; what was typed before it does
not end it.

    pause_wasi.py [--emulated] -- COMMAND...

COMMAND is weekday.wasm with the runner that runs it (Node.js) in front.
"""

import sys
import time

import jobshell
from harness import SETTLE
from jobshell import DATE, PAUSE, AtTerminal, How, Session

class PauseByLineAtTerminal(AtTerminal):
    """Where the system has no terminal control (WASI), the pause waits at a
    terminal for a line, and goes on after it."""

    def test_waits_for_a_line_at_a_terminal(self):
        term = Session(self.command, How(), self.emulated)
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
            sessions.append(Session(self.command, How(), self.emulated))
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


if __name__ == "__main__":
    sys.exit(jobshell.main(__file__, PauseByLineAtTerminal))
