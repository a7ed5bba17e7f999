#!/usr/bin/env python3
"""Feeds a program thousands of random and malformed inputs and checks that
every run ends well: status 0, nothing on stderr (no sanitizer report, no
crash), no hang, stdout beginning with the prompts and ending with the pause.

    robustness.py [--runs N] [--seed S] [platform options] CASES -- COMMAND...

Reproducible: the inputs follow from the seed, and a failure prints the
seed, the run's number and its input.
"""

import random
import sys

import harness

# Pieces of input: numbers as the reads take them and as they do not,
# separators, notations the C library may or may not accept.
TOKENS = [b"0", b"1", b"-1", b"+4", b"08", b"2008", b"8", b"15", b"3", b"12", b"13",
          b"2147483647", b"-2147483648", b"2147483648", b"-2147483649",
          b"99999999999999999999999", b"1e3", b"1e", b"1e+", b"1e-", b"e5", b".", b".5",
          b"7.", b"-.", b"+-1", b"--1", b"-", b"+", b"1500,50", b"7,5", b",", b"/", b"//",
          b"15/3/2008", b"15/3", b"15/", b"1/1/08", b"inf", b"-inf", b"nan", b"nan(123)",
          b"infinity", b"0x1p3", b"0x", b"0X1.8P-2", b"1e39", b"-1e39", b"1e-46", b"-0",
          b"3.4028235e38", b"1.4e-45", b"x", b"abc", b"mil", b"\0", b"\xff", b"\xc3\xa9"]
SPACES = [b" ", b"\t", b"\n", b"\r", b"\v", b"\f", b"\r\n", b""]


def token_soup(rng):
    parts = []
    for _ in range(rng.randrange(1, 12)):
        parts.append(rng.choice(TOKENS))
        parts.append(rng.choice(SPACES))
    return b"".join(parts)


def long_number(rng):
    digits = bytes(rng.choice(b"0123456789") for _ in range(rng.choice([50, 500, 5000, 100000])))
    sign = rng.choice([b"", b"-", b"+"])
    point = rng.choice([b"", b".", b"." + digits[:40]])
    exponent = rng.choice([b"", b"e" + digits[:6], b"e-" + digits[:6], b"e"])
    return sign + digits + point + exponent + rng.choice(SPACES)


def damaged(rng, typical):
    """A typical input cut off, or with bytes changed, removed or added."""
    data = bytearray(rng.choice(typical))
    for _ in range(rng.randrange(1, 4)):
        where = rng.randrange(len(data) + 1)
        what = rng.randrange(4)
        if what == 0:
            del data[where:]
        elif what == 1 and where < len(data):
            data[where] = rng.randrange(256)
        elif what == 2 and where < len(data):
            del data[where]
        else:
            data[where:where] = rng.choice(TOKENS + SPACES + [b"\0"])
    return bytes(data)


def inputs(rng, typical):
    kinds = [
        lambda: bytes(rng.randrange(256) for _ in range(rng.randrange(200))),
        lambda: bytes(rng.choice(b"\0 \n") for _ in range(rng.randrange(100))),
        lambda: token_soup(rng),
        lambda: long_number(rng),
        lambda: damaged(rng, typical),
        lambda: b"".join(rng.choice(SPACES) for _ in range(rng.randrange(500))),
        lambda: rng.choice(typical).replace(b"/", rng.choice([b" ", b"-", b"", b"."])),
    ]
    while True:
        yield rng.choice(kinds)()


def main():
    options, platform, prompts, cases = harness.random_runs(__doc__)
    typical = [platform.ends(c.given) for c in cases if c.given]
    begins = platform.ends("".join(prompts))

    rng = random.Random(options.seed)
    generated = inputs(rng, typical)
    runs = [next(generated) for _ in range(options.runs)]

    def check(numbered):
        number, given = numbered
        status, out, err = platform.run(options.command, given)
        faults = []
        if status != 0:
            faults.append(f"status {status}")
        if not out.startswith(begins) or not out.endswith(platform.pause):
            faults.append(f"stdout {out[:300]!r}")
        if err and not platform.emulated:
            faults.append(f"stderr {err[:2000]!r}")
        if faults and platform.emulated:
            faults += harness.emulator_words(err)
        if faults:
            shown = given if len(given) <= 300 else given[:300] + b"..."
            return (f"seed {options.seed} run {number}: input of {len(given)} bytes {shown!r}: "
                    + "; ".join(faults))
        return None

    return harness.check_all(list(enumerate(runs)), check)


if __name__ == "__main__":
    sys.exit(main())
