#!/usr/bin/env python3
"""Surroundings that must change nothing: a locale with a decimal comma in
the environment, an empty environment, command-line arguments, a closed or
directory stdin, a closed or full stdout, a file-size limit on stdout,
a reader that has gone away.
Each run gives the normal dialogue (or as much of it as can be written) and
ends with status 0.

    surroundings.py [--check streams|locale] CASES -- COMMAND...

The first case of CASES is the typical dialogue; the case with no input is
what a run with no input at all must give. --check locale runs the
decimal-comma check alone, which is skipped (status 77) where no such
locale can be made (Debian's locales package makes one); --check streams
runs the others.
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
import unittest

import harness

COMMAND, PROMPTS, TYPICAL, NO_INPUT = None, None, None, None


def wanted(case):
    return (("".join(PROMPTS) + case.printed).encode("ascii") + harness.PAUSE_TEXT.encode("ascii"))


def run(extra_args=(), env=None, stdin=None, stdout=subprocess.PIPE, given=b"", before=None):
    """Runs the program with `given` on a pipe, or with stdin as given."""
    feeding = {"stdin": stdin} if stdin is not None else {"input": given}
    proc = subprocess.run(list(COMMAND) + list(extra_args), stdout=stdout, stderr=subprocess.PIPE,
                          env=env, preexec_fn=before, timeout=harness.HANG, **feeding)
    return proc.returncode, proc.stdout, proc.stderr


def comma_locale(directory):
    """A locale with a decimal comma, compiled into directory; its name, or
    None where this system cannot make one."""
    name = "pt_BR.UTF-8"
    try:
        made = subprocess.run(["localedef", "-i", "pt_BR", "-f", "UTF-8",
                               os.path.join(directory, name)], capture_output=True)
    except FileNotFoundError:
        return None
    if made.returncode not in (0, 1):  # 1: made, with warnings
        return None
    env = dict(os.environ, LOCPATH=directory, LC_ALL=name)
    point = subprocess.run([sys.executable, "-c",
                            "import locale; locale.setlocale(locale.LC_ALL, '');"
                            "print(locale.localeconv()['decimal_point'])"],
                           env=env, capture_output=True, text=True).stdout.strip()
    return name if point == "," else None


class Checks(unittest.TestCase):
    def assert_normal(self, result, case):
        status, out, err = result
        self.assertEqual(status, 0)
        self.assertEqual(out, wanted(case))
        self.assertEqual(err, b"")

    def assert_quiet_success(self, result):
        status, _, err = result
        self.assertEqual(status, 0)
        self.assertEqual(err, b"")


class Locale(Checks):
    def test_locale_with_a_decimal_comma_changes_nothing(self):
        with tempfile.TemporaryDirectory() as directory:
            name = comma_locale(directory)
            if name is None:
                self.skipTest("no locale with a decimal comma can be made here "
                              "(Debian's locales package makes one)")
            env = dict(os.environ, LOCPATH=directory, LC_ALL=name, LANG=name, LC_NUMERIC=name)
            self.assert_normal(run(env=env, given=TYPICAL.given.encode()), TYPICAL)


class Streams(Checks):
    def test_empty_environment_changes_nothing(self):
        self.assert_normal(run(env={}, given=TYPICAL.given.encode()), TYPICAL)

    def test_arguments_are_ignored(self):
        self.assert_normal(run(["--help", "15/3/2008", "1 2 3"], given=TYPICAL.given.encode()),
                           TYPICAL)

    def test_closed_stdin_is_the_end_of_the_input(self):
        self.assert_normal(run(stdin=subprocess.DEVNULL, before=lambda: os.close(0)), NO_INPUT)

    def test_directory_as_stdin_is_the_end_of_the_input(self):
        fd = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        try:
            self.assert_normal(run(stdin=fd), NO_INPUT)
        finally:
            os.close(fd)

    def test_closed_stdout(self):
        self.assert_quiet_success(run(stdout=None, before=lambda: os.close(1),
                                      given=TYPICAL.given.encode()))

    def test_full_stdout(self):
        with open("/dev/full", "wb") as full:
            self.assert_quiet_success(run(stdout=full, given=TYPICAL.given.encode()))

    def test_file_size_limit_on_stdout(self):
        def no_room():
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
        with tempfile.TemporaryFile() as out:
            self.assert_quiet_success(run(stdout=out, before=no_room, given=TYPICAL.given.encode()))

    def test_reader_gone_before_the_first_write(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            self.assert_quiet_success(run(stdout=write_end, given=TYPICAL.given.encode()))
        finally:
            os.close(write_end)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", choices=["streams", "locale"], default="streams")
    parser.add_argument("cases")
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    COMMAND = options.command
    PROMPTS, cases = harness.parse(options.cases)
    TYPICAL = cases[0]
    NO_INPUT = next((c for c in cases if c.given == ""), None)
    if NO_INPUT is None:
        sys.exit(f"{options.cases} has no case of nothing typed (\"\"), which the runs "
                 "with a closed or empty input expect")
    sys.exit(harness.unittest_main([Streams if options.check == "streams" else Locale]))
