#!/usr/bin/env python3
"""The test runners' one retry: a run is tried once more only where the
emulator itself failed to start the program, and both tries are shown; a
program that fails by itself fails the check, even if only once.

    harness_retry.py -- PROGRAM

PROGRAM is the native weekday. Each check runs dialogue.py and
live_pipe.py on one case of weekday, with a stand-in emulator in front of
PROGRAM that fails the first run in one way and runs PROGRAM after that:
killed before a byte is written, failing to start in Wine's own words, the
prompt written and then a crash, a status 1 with nothing written; and one
that is killed every time. A native program that writes its dialogue
right and a word on its standard error fails. And the runners' wait for
a program's output is bounded: a process it left behind holding its pipes
is ended and named.
"""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import harness

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = None
# One case of weekday's table, as the build writes a table out.
TABLE = {"table": "weekday.json", "prompts": ["informe o dia, mes e ano \n"],
         "cases": [{"where": "weekday.json:1", "typed": "15/3/2008\n",
                    "printed": "o dia da semana e sabado \n", "flags": []}]}
WINE_WORDS = (b"Application could not be started, or no application associated with the "
              b"specified file.\nShellExecuteEx failed: Internal error.\n")


def stand_in(how, state, command):
    """The stand-in emulator: fails as `how` says on its first run (every
    run for "killed always"), and runs command after that."""
    first = not os.path.exists(state)
    open(state, "a").close()
    if first or how == "killed always":
        if how in ("killed", "killed always"):
            os.kill(os.getpid(), signal.SIGKILL)
        if how == "wine words":
            os.write(2, WINE_WORDS)
            os._exit(1)
        if how == "crash after the prompt":
            os.write(1, b"informe o dia, mes e ano \n")
            os.kill(os.getpid(), signal.SIGSEGV)
        if how == "status 1":
            os._exit(1)
    if how == "a word on stderr":
        os.write(2, b"aviso\n")
    os.execv(command[0], command)


class Retry(unittest.TestCase):
    def check(self, runner, how, emulated=True):
        """The runner's status and output, with the stand-in failing as `how`
        says, run as an emulator (or, not emulated, as a wrapper of the
        native program)."""
        with tempfile.TemporaryDirectory() as work:
            cases = os.path.join(work, "weekday.json")
            with open(cases, "w", encoding="ascii") as f:
                json.dump(TABLE, f)
            emulator = [sys.executable, os.path.abspath(__file__), "--stand-in", how,
                        os.path.join(work, "state")]
            done = subprocess.run([sys.executable, os.path.join(HERE, runner)]
                                  + (["--emulated"] if emulated else []) + [cases, "--", *emulator, PROGRAM],
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=harness.HANG)
            return done.returncode, done.stdout + done.stderr

    def test_a_start_the_emulator_failed_is_tried_once_more_and_both_shown(self):
        for runner in ("dialogue.py", "live_pipe.py"):
            for how in ("killed", "wine words"):
                with self.subTest(runner=runner, how=how):
                    status, output = self.check(runner, how)
                    self.assertEqual(status, 0, output)
                    self.assertIn("trying once more", output)
                    self.assertIn("once more:", output)

    def test_an_emulator_that_fails_every_time_fails_the_check(self):
        for runner in ("dialogue.py", "live_pipe.py"):
            with self.subTest(runner=runner):
                status, output = self.check(runner, "killed always")
                self.assertEqual(status, 1, output)
                self.assertEqual(output.count("trying once more"), 1, output)

    def test_a_program_that_fails_by_itself_once_fails_the_check(self):
        for runner in ("dialogue.py", "live_pipe.py"):
            for how in ("crash after the prompt", "status 1"):
                with self.subTest(runner=runner, how=how):
                    status, output = self.check(runner, how)
                    self.assertEqual(status, 1, output)
                    self.assertNotIn("trying once more", output)

    def test_a_native_program_that_writes_on_stderr_fails(self):
        for runner in ("dialogue.py", "live_pipe.py"):
            with self.subTest(runner=runner):
                status, output = self.check(runner, "a word on stderr", emulated=False)
                self.assertEqual(status, 1, output)
                self.assertIn("aviso", output)


class Bounded(unittest.TestCase):
    def test_a_pipe_held_after_the_end_is_ended_and_named(self):
        # The program ends at once, leaving a child that holds its output:
        # the run returns within its bound, the child named in its status
        # and ended (as a Windows process whose pipes Wine's server holds).
        wait, harness.WAIT = harness.WAIT, 1
        self.addCleanup(setattr, harness, "WAIT", wait)
        status, out, err = harness.run(["sh", "-c", "echo before; sleep 300 & echo $! >&2"], b"")
        child = int(err.split()[-1])
        self.assertIsInstance(status, str, (status, out, err))
        self.assertRegex(status, rf"^its pipes held, after it ended, by {child} \(sleep 300\)")
        self.assertEqual(out, b"before\n")
        self.assertFalse(still_runs(child), "the child still runs")


def still_runs(pid):
    """Whether pid is a process that runs yet, given a moment to go (a zombie
    has gone)."""
    deadline = time.monotonic() + harness.SETTLE * 10
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return False
        except FileNotFoundError:
            return False
        time.sleep(0.05)
    return True

if __name__ == "__main__":
    if sys.argv[1:2] == ["--stand-in"]:
        stand_in(sys.argv[2], sys.argv[3], sys.argv[4:])
    if len(sys.argv) != 3 or sys.argv[1] != "--":
        sys.exit("usage: harness_retry.py -- PROGRAM")
    PROGRAM = sys.argv[2]
    sys.exit(harness.unittest_main([Retry, Bounded]))
