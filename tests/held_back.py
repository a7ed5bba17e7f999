#!/usr/bin/env python3
"""Every change the pause makes to its terminal is made with the signals it
serves held back, as a probe preloaded into the program sees it
(held_back_probe.c): the program keeps its record of the terminal right
only if no handler can find it half made.

    held_back.py --probe=LIB [--emulated] -- COMMAND...

COMMAND is weekday, linked dynamically so that the probe LIB can be
preloaded into it.
"""

import os
import signal
import sys
import tempfile

import jobshell
from harness import SETTLE
from jobshell import PAUSE, AtTerminal

class ChangesHeldBack(AtTerminal):
    """With a probe preloaded (--probe LIB, AtTerminal.probe) that reports
    every change of the terminal's modes made while a signal the program
    serves could come in the middle: the program keeps its record of the
    terminal right only if none is."""

    def test_the_terminal_is_changed_only_with_the_signals_held_back(self):
        # Every way the pause changes its terminal: taking it, a stop held
        # back (Ctrl+Z) and stops taken by a handler, each resumed by fg, a
        # SIGCONT that follows no stop, and a key whose next byte is
        # handed back.
        with tempfile.TemporaryDirectory() as work:
            report = os.path.join(work, "report")
            self.reach_pause(env={"LD_PRELOAD": self.probe, "HELD_BACK_PROBE_REPORT": report})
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
            self.assertTrue(any(line.startswith("held back: tcsetattr") for line in lines),
                            "the probe saw no change")
            self.assertEqual([line for line in lines if not line.startswith("held back")], [])


    def test_what_was_typed_is_dropped_before_the_modes_change(self):
        # Each time the pause takes the terminal (its moment of quiet, then
        # its key), what was typed is dropped first and the modes set after:
        # a key typed the moment they are set is never dropped with it.
        with tempfile.TemporaryDirectory() as work:
            report = os.path.join(work, "report")
            self.reach_pause(env={"LD_PRELOAD": self.probe, "HELD_BACK_PROBE_REPORT": report})
            self.press(b"k")
            self.assert_ends("exited 0")
            with open(report) as f:
                calls = [line.split(": ", 1)[1] for line in f.read().splitlines()]
            for modes in ("tcsetattr quiet", "tcsetattr keys"):
                with self.subTest(modes=modes):
                    self.assertIn(modes, calls, f"the pause never set its modes: {calls}")
                    at = calls.index(modes)
                    self.assertEqual(calls[at - 1:at], ["tcflush"],
                                     f"what was typed was not dropped just before: {calls}")


if __name__ == "__main__":
    sys.exit(jobshell.main(__file__, ChangesHeldBack, extra=("--probe",)))
