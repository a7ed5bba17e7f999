#!/usr/bin/env python3
"""sumfour at a live pipe, where the user types while the program runs: its
prompt (which has no line end) is there before anything is typed, and a read
that has only two of its four numbers waits for the rest on later lines.

    live_pipe.py [platform options] -- COMMAND...
"""

import argparse
import os
import select
import subprocess
import sys
import time
import unittest

import dialogue

COMMAND, PLATFORM = None, None
PROMPT = b"Informe 4 numeros inteiros "
WAIT = 60  # seconds to wait for something that must come


def ends(text):
    return PLATFORM.ends(text.decode("ascii"))


class SumfourOnALivePipe(unittest.TestCase):
    def setUp(self):
        self.proc = subprocess.Popen(COMMAND, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop)
        self.seen = b""

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()
        if not self.proc.stdin.closed:
            self.proc.stdin.close()

    def read_for(self, seconds, until=None):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not (until and until in self.seen):
            ready, _, _ = select.select([self.proc.stdout], [], [], 0.05)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 4096)
                if not chunk:
                    break
                self.seen += chunk
        return self.seen

    def type(self, text):
        self.proc.stdin.write(ends(text))
        self.proc.stdin.flush()

    def test_prompt_is_shown_before_anything_is_typed(self):
        self.assertEqual(self.read_for(WAIT, until=PROMPT), PROMPT)

    def test_two_numbers_and_a_line_end_leave_it_waiting_for_the_rest(self):
        self.read_for(WAIT, until=PROMPT)
        self.type(b"1 2\n")
        self.assertEqual(self.read_for(1.0), PROMPT, "answered before the fourth number")
        self.assertIsNone(self.proc.poll(), "ended before the fourth number")
        self.type(b"3 4\n")
        self.proc.stdin.close()
        self.read_for(WAIT, until=ends(b"A soma eh 10\n"))
        self.assertTrue(self.seen.startswith(PROMPT + ends(b"A soma eh 10\n")), self.seen)
        self.assertEqual(self.proc.wait(timeout=WAIT), 0)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("command", nargs="+")
    dialogue.Platform.add_options(parser)
    options, rest = parser.parse_known_args()
    COMMAND, PLATFORM = options.command, dialogue.Platform(options)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
