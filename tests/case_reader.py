#!/usr/bin/env python3
"""The build's one reader of the dialogue tables (cmake/case_files.cmake),
on tables made here: a table with every rule met is written out as JSON
that harness.parse reads back as the table says; a table that breaks a
rule stops CMake, naming its line.

    case_reader.py --cmake CMAKE
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

import harness

CMAKE = None
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "case_reader.cmake")


def read(table):
    """(status, what CMake said, (prompts, cases) or None) for the table's text."""
    with tempfile.TemporaryDirectory() as work:
        path, out = os.path.join(work, "table.txt"), os.path.join(work, "table.json")
        with open(path, "w", encoding="ascii", newline="") as f:
            f.write(table)
        done = subprocess.run([CMAKE, f"-DTABLE={path}", f"-DOUT={out}", "-P", SCRIPT],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr, harness.parse(out) if done.returncode == 0 else None


class Reader(unittest.TestCase):
    def test_a_table_is_read_as_it_says(self):
        table = ('# a comment; with "quotes" and a ;\n'
                 'prompt "informe\\x3b nada \\n"\n'
                 '\n'
                 '  "15/3/2008\\n"   "o dia \\"x\\"\\t\\\\ \\n"\n'
                 '"\\xff\\x00"  ""   open odd  # "e5" in a comment\r\n'
                 '"1#2\\n" "3 # 4\\n" far\n')
        status, said, parsed = read(table)
        self.assertEqual(status, 0, said)
        prompts, cases = parsed
        self.assertEqual(prompts, ["informe; nada \n"])
        self.assertEqual([(c.where, c.given, c.printed, c.keep_open, c.odd, c.far) for c in cases], [
            ("table.txt:4", "15/3/2008\n", 'o dia "x"\t\\ \n', False, False, False),
            ("table.txt:5", "\xff\x00", "", True, True, False),
            ("table.txt:6", "1#2\n", "3 # 4\n", False, False, True),
        ])

    def test_a_table_that_breaks_a_rule_stops_at_its_line(self):
        rows = [("an unknown flag", '"1\\n" "2\\n" odd opne\n', "unknown flag opne"),
                ("another escape", '"1\\a\\n" "2\\n"\n', "an escape a table does not use"),
                ("a raw semicolon", '"1;2\\n" "2\\n"\n', "not printable ASCII, or a"),
                ("a third string", '"1\\n" "2\\n" "3"\n', "neither a prompt"),
                ("a word between", '"1\\n" odd "2\\n"\n', "neither a prompt"),
                ("a lone word", 'promtp "x"\n', "neither a prompt"),
                ("a string not ended", '"1\\n "2\\n"\n', "neither a prompt")]
        for what, line, said in rows:
            with self.subTest(what):
                status, output, _ = read('prompt "x"\n\n' + line)
                self.assertNotEqual(status, 0, output)
                self.assertIn("table.txt:3: ", output)
                self.assertIn(said, " ".join(output.split()))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True)
    harness.Platform.add_options(parser)  # taken, and of no matter here
    CMAKE = parser.parse_args().cmake
    sys.exit(harness.unittest_main([Reader]))
