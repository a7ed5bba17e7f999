#!/usr/bin/env python3
"""Runs weekday for every day of 2008, and for the first day past the end of
each month, and compares its answers with Python's own calendar.

    weekday_calendar.py [platform options] -- COMMAND...
"""

import argparse
import concurrent.futures
import datetime
import os
import sys

import harness

NAMES = ["segunda-feira", "terca-feira", "quarta-feira", "quinta-feira",
         "sexta-feira", "sabado", "domingo"]  # Python's weekday(): Monday is 0


def expectations():
    day = datetime.date(2008, 1, 1)
    while day.year == 2008:
        yield f"{day.day}/{day.month}/2008\n", f"o dia da semana e {NAMES[day.weekday()]} \n"
        following = day + datetime.timedelta(days=1)
        if following.month != day.month:
            yield f"{day.day + 1}/{day.month}/2008\n", "data invalida \n"
        day = following


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("command", nargs="+")
    harness.Platform.add_options(parser)
    options = parser.parse_args()
    platform = harness.Platform(options)
    prompt = "informe o dia, mes e ano \n"

    def check(pair):
        typed, answer = pair
        status, out, _ = platform.run(options.command, platform.ends(typed))
        wanted = platform.dialogue(prompt + answer)
        if status != 0 or out != wanted:
            return f"{typed.strip()}: status {status}, stdout {out!r}, wanted {wanted!r}"
        return None

    cases = list(expectations())
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        faults = [f for f in pool.map(check, cases) if f]
    print("\n".join(faults))
    print(f"{len(cases) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
