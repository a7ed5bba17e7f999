#!/usr/bin/env python3
"""Runs a program's dialogue cases against the built executable.

    dialogue.py [options] CASES -- COMMAND...

COMMAND is the program, with the emulator that runs it (wine, qemu) in
front where there is one. Each case feeds its input on a pipe and compares
everything the program writes to stdout, byte for byte, with the program's
prompts, the case's result text and the pause text, and wants status 0.

A case file holds, one to a line, with "#" starting a comment:

    prompt "informe o dia, mes e ano \\n"
    "15/3/2008\\n"   "o dia da semana e sabado \\n"
    "15/3\\n"        ""          open

Strings are written with C escapes. The prompt lines give the program's
prompts in order; every run prints all of them, since nothing is echoed.
A case is its input, then the text printed after the prompts and before
the pause, then flags:
    open   stdin stays open after the input until the pause: every read
           must end without waiting for more.
"""

import argparse
import ast
import concurrent.futures
import os
import re
import shlex
import subprocess
import sys
import threading
import unittest

PAUSE_TEXT = "Pressione qualquer tecla para continuar . . . \n"
# The ten programs, in the order the README lists them.
PROGRAMS = ["weekday", "monthname", "sumfour", "digitswap", "gradeavg", "weightedavg",
            "taxcalc", "netpay", "raisepct", "fixedraise"]
TOKEN = re.compile(r'"(?:[^"\\]|\\.)*"|#.*|\S+')
HANG = 120  # seconds after which a run counts as hung


class Case:
    def __init__(self, where, given, printed, flags):
        self.where, self.given, self.printed = where, given, printed
        self.keep_open = "open" in flags


def parse(path):
    prompts, cases = [], []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            where = f"{os.path.basename(path)}:{number}"
            words = [t for t in TOKEN.findall(line) if not t.startswith("#")]
            if not words:
                continue
            if words[0] == "prompt":
                prompts.append(ast.literal_eval(words[1]))
                continue
            given, printed = (ast.literal_eval(w) for w in words[:2])
            unknown = set(words[2:]) - {"open"}
            if unknown:
                raise SystemExit(f"{where}: unknown flags {sorted(unknown)}")
            cases.append(Case(where, given, printed, words[2:]))
    return prompts, cases


def run(command, given, keep_open=False, pause=b""):
    """Runs command with `given` (bytes) on a pipe; returns (status, out, err).

    With keep_open the pipe stays open until the program has printed `pause`
    (or ended): a read that waits for more input then hangs and is reported
    as such, while a pause that reads stdin, as Windows' does, still ends."""
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    out, err = bytearray(), bytearray()
    stdin_lock = threading.Lock()

    def close_stdin():
        with stdin_lock:
            if not proc.stdin.closed:
                try:
                    proc.stdin.close()
                except BrokenPipeError:
                    pass

    def drain_out():
        while chunk := os.read(proc.stdout.fileno(), 65536):
            out.extend(chunk)
            if keep_open and pause and pause in out:
                close_stdin()

    def drain_err():
        err.extend(proc.stderr.read())

    def feed():
        try:
            proc.stdin.write(given)
            proc.stdin.flush()
        except (BrokenPipeError, ValueError):
            return
        if not keep_open:
            close_stdin()

    threads = [threading.Thread(target=f) for f in (drain_out, drain_err, feed)]
    for t in threads:
        t.start()
    try:
        status = proc.wait(timeout=HANG)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        status = "hung"
    close_stdin()
    for t in threads:
        t.join()
    proc.stdout.close()
    proc.stderr.close()
    return status, bytes(out), bytes(err)


# What an emulator (Wine, qemu) says when it fails on its own account:
# "wine: ...", "qemu-aarch64: ...", "wineserver: ...", and Wine's start of a
# program that fails in words of its own, with status 1: "Application could
# not be started, or no application associated with the specified file."
# then "ShellExecuteEx failed: Internal error.".
EMULATOR_SAYS = re.compile(rb"^(?:(?:wine|wineserver|wine64|qemu-[\w.-]+)(?: [\w.-]+)?: "
                           rb"|Application could not be started, or no application associated"
                           rb"|ShellExecuteEx failed: )", re.MULTILINE)


def emulator_failed_to_start(status, out, err):
    """Whether a run under an emulator ended before the program wrote a byte,
    by a signal or with the emulator's own words: the emulator's failure,
    which one more try tells from the program's (which fails again)."""
    if out:
        return False
    return (isinstance(status, int) and status < 0) or bool(EMULATOR_SAYS.search(err))


class Platform:
    """What the platform under test writes: its line ends and its pause."""

    def __init__(self, options):
        self.crlf = options.crlf
        self.emulated = options.emulated
        if options.pause_command:
            self.pause = subprocess.run(shlex.split(options.pause_command),
                                        stdin=subprocess.DEVNULL, capture_output=True,
                                        check=True).stdout
        else:
            self.pause = self.ends(PAUSE_TEXT)
        if not self.pause:
            raise SystemExit("the pause command printed nothing")

    @staticmethod
    def add_options(parser):
        parser.add_argument("--crlf", action="store_true",
                            help="the platform writes and reads each line end as CR LF")
        parser.add_argument("--pause-command",
                            help="the command processor's pause, asked for its text")
        parser.add_argument("--emulated", action="store_true",
                            help="the program runs under an emulator: stderr is the "
                                 "emulator's")

    def run(self, command, given, keep_open=False):
        """run(), with this platform's pause marking where the input may end;
        where the emulator itself failed to start the program, run once more."""
        result = run(command, given, keep_open, self.pause)
        if self.emulated and emulator_failed_to_start(*result):
            print(f"the emulator failed to start {shlex.join(command)}: status {result[0]}, "
                  f"its words {result[2][-500:]!r}; trying once more", flush=True)
            result = run(command, given, keep_open, self.pause)
            print(f"... once more: status {result[0]}, {len(result[1])} bytes written", flush=True)
        return result

    def ends(self, text):
        """text (str, with \n line ends) as the platform writes or reads it"""
        return (text.replace("\n", "\r\n") if self.crlf else text).encode("latin-1")

    def dialogue(self, printed):
        """everything a run writes: `printed` (str), then the pause"""
        return self.ends(printed) + self.pause


def check(case, prompts, command, platform):
    wanted = platform.dialogue("".join(prompts) + case.printed)
    status, out, err = platform.run(command, platform.ends(case.given), case.keep_open)
    faults = []
    if status != 0:
        faults.append(f"status {status}, wanted 0")
    if out != wanted:
        faults.append(f"stdout {out!r}\n      wanted {wanted!r}")
    if err and not platform.emulated:
        faults.append(f"stderr {err!r}")
    if faults and err and platform.emulated:
        faults.append(f"the emulator's stderr {err[-2000:]!r}")
    return [f"{case.where}: input {case.given!r}: {f}" for f in faults]


def random_runs(doc, cases_help=None):
    """The command line of a test of random runs, `[--runs N] [--seed S]
    [platform options] CASES -- COMMAND...`: (options, platform, prompts,
    cases)."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("cases", help=cases_help)
    parser.add_argument("command", nargs="+")
    parser.add_argument("--runs", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=2008)
    Platform.add_options(parser)
    options = parser.parse_args()
    return (options, Platform(options)) + parse(options.cases)


def check_all(items, check):
    """Runs check on every item, many at once; check returns a fault's text
    or None. Prints the first faults and a count; returns the exit status."""
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        faults = [f for f in pool.map(check, items) if f]
    print("\n".join(faults[:20]))
    print(f"{len(items) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


SKIPPED = 77  # the exit status that ctest shows as a skipped test


def unittest_main(tests):
    """Runs the unittest cases in `tests` (TestCase classes); returns the exit
    status: 1 when one failed, SKIPPED when one could not run here, else 0."""
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(t) for t in tests)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cases")
    parser.add_argument("command", nargs="+")
    Platform.add_options(parser)
    options = parser.parse_args()
    platform = Platform(options)
    prompts, cases = parse(options.cases)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        results = list(pool.map(
            lambda c: check(c, prompts, options.command, platform), cases))
    failed = [r for r in results if r]
    for faults in failed:
        print("\n".join(faults))
    print(f"{len(cases) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
