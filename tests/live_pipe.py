#!/usr/bin/env python3
"""A program at a live pipe, where the user types while it runs: each prompt
is out before its read waits for input, and a prompt comes only once the
read before it has all its numbers; a read with only some of its numbers
waits for the rest on a later line; natively, nothing on stderr.

    live_pipe.py [platform options] CASES -- COMMAND...

The typing is the first case of CASES, one line per read.
"""

import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

import harness
from harness import SETTLE, WAIT


class LiveRun:
    def __init__(self, command, platform):
        self.platform = platform
        self.errors = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.errors)
        self.seen = b""
        self.output_closed = False

    def read_for(self, seconds, until=None):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not (until and until in self.seen):
            ready, _, _ = select.select([self.proc.stdout], [], [], 0.05)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 4096)
                if not chunk:
                    self.output_closed = True
                    break
                self.seen += chunk
        return self.seen

    def type(self, text):
        self.proc.stdin.write(self.platform.ends(text))
        self.proc.stdin.flush()

    def stop(self):
        """Ends the run; returns whether the program had ended by itself.
        One that has closed its output is ending: it is given the time."""
        if self.output_closed:
            try:
                self.proc.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                pass
        ended = self.proc.poll() is not None
        if not ended:
            self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()
        if not self.proc.stdin.closed:
            self.proc.stdin.close()
        return ended

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read()


def check(command, platform, prompts, case):
    """The faults of one live run, and whether the emulator failed to start
    the program (harness.emulator_failed_to_start)."""
    lines = case.given.splitlines(keepends=True)
    if len(lines) != len(prompts):
        return [f"{case.where}: the first case must type one line for each of the "
                f"{len(prompts)} reads"], False
    run = LiveRun(command, platform)
    try:
        faults = dialogue_faults(run, platform, prompts, case, lines)
    finally:
        ended = run.stop()
    err = run.stderr()
    if err and not platform.emulated:
        faults.append(f"{case.where}: stderr {err!r}")  # where no emulator writes there
    if faults and platform.emulated:
        faults += harness.emulator_words(err)
    failed_to_start = bool(faults) and ended and harness.emulator_failed_to_start(
        run.proc.returncode, run.seen, err)
    return faults, failed_to_start


def dialogue_faults(run, platform, prompts, case, lines):
    faults = []

    def shown(count):
        return platform.ends("".join(prompts[:count]))

    def expect(wanted, what):
        run.read_for(SETTLE)
        if run.seen != wanted:
            faults.append(f"{what}: stdout {run.seen!r}, wanted {wanted!r}")
        elif run.proc.poll() is not None:
            faults.append(f"{what}: ended with status {run.proc.returncode}")
        return not faults

    run.read_for(WAIT, until=shown(1))
    if not expect(shown(1), "before anything is typed"):
        return faults
    for read, line in enumerate(lines):
        numbers = line.split()
        if len(numbers) > 1:
            run.type(" ".join(numbers[:-1]) + "\n")
            if not expect(shown(read + 1), f"read {read + 1} given {numbers[:-1]}"):
                return faults
        run.type(numbers[-1] + "\n")
        if read + 1 < len(prompts):
            run.read_for(WAIT, until=shown(read + 2))
            if not expect(shown(read + 2), f"read {read + 1} complete"):
                return faults
    run.proc.stdin.close()
    wanted = platform.dialogue("".join(prompts) + case.printed)
    run.read_for(WAIT, until=platform.pause)
    status = run.proc.wait(timeout=WAIT)
    run.read_for(SETTLE)
    if run.seen != wanted or status != 0:
        faults.append(f"at the end: status {status}, stdout {run.seen!r}, wanted {wanted!r}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cases")
    parser.add_argument("command", nargs="+")
    harness.Platform.add_options(parser)
    options = parser.parse_args()
    platform = harness.Platform(options)
    prompts, cases = harness.parse(options.cases)
    attempt = lambda: check(options.command, platform, prompts, cases[0])
    if platform.emulated:
        faults, _ = harness.with_one_retry(attempt, lambda result: result[1], "the program",
                                           lambda result: "failed" if result[0] else "passed")
    else:
        faults, _ = attempt()
    print("\n".join(faults))
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
