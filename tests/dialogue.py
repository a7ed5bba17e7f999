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
    open   stdin stays open after the input: the program must end without
           waiting for more.
"""

import argparse
import ast
import concurrent.futures
import os
import re
import subprocess
import sys
import threading

PAUSE_TEXT = "Pressione qualquer tecla para continuar . . . \n"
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


def run(command, given, keep_open=False, env=None):
    """Runs command with `given` (bytes) on a pipe; returns (status, out, err).

    With keep_open the pipe is not closed until the program has ended, so a
    program that waits for more input hangs and is reported as such."""
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    streams = {}

    def drain(name, stream):
        streams[name] = stream.read()

    def feed():
        try:
            proc.stdin.write(given)
            proc.stdin.flush()
            if not keep_open:
                proc.stdin.close()
        except BrokenPipeError:
            pass

    threads = [threading.Thread(target=drain, args=(n, s))
               for n, s in (("out", proc.stdout), ("err", proc.stderr))]
    threads.append(threading.Thread(target=feed))
    for t in threads:
        t.start()
    try:
        status = proc.wait(timeout=HANG)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "hung"
    for t in threads:
        t.join()
    if not proc.stdin.closed:
        try:
            proc.stdin.close()
        except BrokenPipeError:
            pass
    return status, streams["out"], streams["err"]


def line_ends(text, crlf):
    return text.replace("\n", "\r\n") if crlf else text


def check(case, prompts, command, options):
    given = line_ends(case.given, options.crlf).encode("latin-1")
    wanted = line_ends("".join(prompts) + case.printed + options.pause_text, options.crlf)
    status, out, err = run(command, given, case.keep_open)
    faults = []
    if status != 0:
        faults.append(f"status {status}, wanted 0")
    if out != wanted.encode("ascii"):
        faults.append(f"stdout {out!r}\n      wanted {wanted.encode('ascii')!r}")
    if err and not options.allow_stderr:
        faults.append(f"stderr {err!r}")
    return [f"{case.where}: input {case.given!r}: {f}" for f in faults]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cases")
    parser.add_argument("command", nargs="+")
    parser.add_argument("--crlf", action="store_true",
                        help="the platform writes and reads each line end as CR LF")
    parser.add_argument("--pause-text", default=PAUSE_TEXT,
                        help="what the pause step prints, its line end included")
    parser.add_argument("--allow-stderr", action="store_true",
                        help="do not fail on output to stderr (an emulator's)")
    options = parser.parse_args()
    prompts, cases = parse(options.cases)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        results = list(pool.map(lambda c: check(c, prompts, options.command, options), cases))
    failed = [r for r in results if r]
    for faults in failed:
        print("\n".join(faults))
    print(f"{len(cases) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
