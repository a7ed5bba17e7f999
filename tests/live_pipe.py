#!/usr/bin/env python3
"""A program at a live pipe, where the user types while it runs: each prompt
is out before its read waits for input, and a prompt comes only once the
read before it has all its numbers; a read with only some of its numbers
waits for the rest on a later line.

    live_pipe.py [platform options] CASES -- COMMAND...

The typing is the first case of CASES, one line per read.
"""

import argparse
import os
import select
import subprocess
import sys
import time

import dialogue

WAIT = 60     # seconds to wait for something that must come
SETTLE = 1.0  # seconds in which something that must not come would have come


class LiveRun:
    def __init__(self, command, platform):
        self.platform = platform
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.seen = b""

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
        self.proc.stdin.write(self.platform.ends(text))
        self.proc.stdin.flush()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()
        if not self.proc.stdin.closed:
            self.proc.stdin.close()


def check(command, platform, prompts, case):
    """The faults of one live run, and the status the program ended with
    where it ended before it wrote anything (else None)."""
    lines = case.given.splitlines(keepends=True)
    if len(lines) != len(prompts):
        return [f"{case.where}: the first case must type one line for each of the "
                f"{len(prompts)} reads"], None
    run = LiveRun(command, platform)
    try:
        faults = dialogue_faults(run, platform, prompts, case, lines)
    finally:
        run.stop()
    return faults, (run.proc.returncode if faults and not run.seen else None)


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
    dialogue.Platform.add_options(parser)
    options = parser.parse_args()
    platform = dialogue.Platform(options)
    prompts, cases = dialogue.parse(options.cases)
    faults, ended = check(options.command, platform, prompts, cases[0])
    if platform.emulated and ended is not None and dialogue.emulator_failed_to_start(ended, b"", b""):
        print(f"the emulator failed to start the program (status {ended}), which wrote "
              f"nothing: {faults}; trying once more", flush=True)
        faults, ended = check(options.command, platform, prompts, cases[0])
    print("\n".join(faults))
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
