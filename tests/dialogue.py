#!/usr/bin/env python3
"""Runs a program's dialogue cases against the built executable.

    dialogue.py [--usual] [platform options] CASES -- COMMAND...

COMMAND is the program, with the emulator that runs it (wine, qemu) in
front where there is one. Each case feeds its input on a pipe and compares
everything the program writes to stdout, byte for byte, with the program's
prompts, the case's result text and the pause text, and wants status 0.
CASES is its dialogue table (harness.py, docs/case-files.md has its form).
With --usual, only the cases that are not odd: what the exercise asks a
user to type, where it leaves nothing to the C library.
"""

import argparse
import sys

import harness


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cases")
    parser.add_argument("command", nargs="+")
    parser.add_argument("--usual", action="store_true", help="only the cases that are not odd")
    harness.Platform.add_options(parser)
    options = parser.parse_args()
    platform = harness.Platform(options)
    prompts, cases = harness.parse(options.cases)
    if options.usual:
        cases = [case for case in cases if not case.odd]

    def check(case):
        return "\n".join(harness.check_case(case, prompts, options.command, platform)) or None

    return harness.check_all(cases, check)


if __name__ == "__main__":
    sys.exit(main())
