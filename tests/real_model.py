#!/usr/bin/env python3
"""The real-valued programs against an exact model of what they must print:
on every input of their dialogue table (the halfway and boundary values
that matter), on thousands of random inputs from their exercise's real
range, and on thousands of random and malformed ones.

    real_model.py --programs programs.json [--runs N] [--seed S] [platform options]
                  CASES -- COMMAND...

CASES is the dialogue table of one of the real-valued programs; COMMAND
runs that program (with the emulator in front where there is one). Half
the random inputs are what a user of the exercise types (the program's
DRAW in programs.cmake: salaries with cents, grades, percentages); the
other half are made of numbers as people type them and as they half type
them (`1e+`, `0x.`, `nan(`, `infin`, `1.5.5`, `-.`), in decimal and
hexadecimal, with every kind of white space, commas and letters. The model
reads each by the frame's rule, evaluates the program's formulas exactly
and rounds as the programs must (each operation to a 64-bit significand,
ties to even; each stored result to float), and writes the lines with
Python's own correctly rounded conversion. The program's whole output must
be the model's, byte for byte, on every build.

The reading rule: a conversion skips white space, then takes characters for
as long as what it has taken is the beginning of a number; the first
character that cannot continue one stays in the input. Its value is that of
the longest number among what it took; if there is none, it fails, and so
does the rest of its read. A variable a read does not fill is zero.
"""

import argparse
import math
import operator
import os
import random
import re
import sys
from fractions import Fraction

import harness

INF = math.inf
NAN = math.nan

# ---- Reading ------------------------------------------------------------

SPACE = b" \t\n\v\f\r"
DECIMAL = re.compile(rb"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")
HEXADECIMAL = re.compile(rb"[+-]?0[xX]([0-9a-fA-F]+\.?[0-9a-fA-F]*|\.[0-9a-fA-F]+)([pP][+-]?\d+)?")
# Every text that is the beginning of a number (a number included).
BEGINNING = re.compile(
    rb"[+-]?("
    rb"\d+\.?\d*([eE][+-]?\d*)?|\.(\d+([eE][+-]?\d*)?)?"
    rb"|0x([0-9a-f]+\.?[0-9a-f]*(p[+-]?\d*)?|\.([0-9a-f]+(p[+-]?\d*)?)?)?"
    rb"|i(n(f(i(n(i(t(y)?)?)?)?)?)?)?"
    rb"|n(a(n(\([0-9a-z_]*\)?)?)?)?"
    rb")?", re.IGNORECASE)
WORDS = [(re.compile(rb"[+-]?nan(\([0-9A-Za-z_]*\))?", re.IGNORECASE), "nan"),
         (re.compile(rb"[+-]?inf(inity)?", re.IGNORECASE), "inf")]


def is_beginning(text):
    return BEGINNING.fullmatch(text) is not None


def longest_number(text):
    """The value of the longest number that text begins with, or None."""
    best = None
    for pattern, kind in [(HEXADECIMAL, "hex"), (DECIMAL, "dec")] + [(p, k) for p, k in WORDS]:
        for end in range(len(text), 0, -1):
            if pattern.fullmatch(text[:end]):
                if best is None or end > best[0]:
                    best = (end, kind, text[:end])
                break
    if best is None:
        return None
    _, kind, number = best
    negative = number[:1] == b"-"
    if kind == "nan":
        return NAN
    if kind == "inf":
        return -INF if negative else INF
    if kind == "hex":
        body = number.lstrip(b"+-")[2:].lower()
        mantissa, _, exponent = body.partition(b"p")
        whole, _, fraction = mantissa.partition(b".")
        significand = Fraction(int(whole + fraction, 16), 16 ** len(fraction))
        power, exponent = 2, int(exponent or b"0")
    else:
        mantissa, _, exponent = number.lstrip(b"+-").lower().partition(b"e")
        significand = Fraction(mantissa.decode() if mantissa != b"." else "0")
        power, exponent = 10, int(exponent or b"0")
    # An exponent this far out leaves an infinity or a zero.
    if significand != 0 and abs(exponent) > 5000:
        magnitude = INF if exponent > 0 else 0.0
        return -magnitude if negative else magnitude
    value = significand * Fraction(power) ** exponent
    return to_float(-value if negative else value, negative)


def read_real(data, at):
    """One %f conversion at data[at:]: (value or None, where it stopped)."""
    while at < len(data) and data[at] in SPACE:
        at += 1
    end = at
    while end < len(data) and is_beginning(data[at:end + 1]):
        end += 1
    return longest_number(data[at:end]), end


def read(data, at, count):
    """A read of count %f conversions: the values (0 for those not filled)
    and where the next read starts."""
    values = []
    while len(values) < count:
        value, at = read_real(data, at)
        if value is None:
            break
        values.append(value)
    return values + [0.0] * (count - len(values)), at


# ---- Rounding -----------------------------------------------------------

def round_significand(value, bits, lowest_exponent=None):
    """The exact rational value rounded to `bits` significant bits, ties to
    even; below 2^lowest_exponent at that fixed scale (a subnormal)."""
    if value == 0:
        return Fraction(0)
    sign = -1 if value < 0 else 1
    value = abs(value)
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    if Fraction(2) ** exponent > value:
        exponent -= 1
    scale = exponent - bits + 1  # the value of the last bit kept
    if lowest_exponent is not None and scale < lowest_exponent:
        scale = lowest_exponent
    units = value / Fraction(2) ** scale
    whole = units.numerator // units.denominator
    rest = units - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole * Fraction(2) ** scale


def to_float(value, negative=False):
    """The float nearest to an exact value (an infinity beyond the range), as
    a Python float, which holds every float exactly."""
    if isinstance(value, float):
        return value
    if value == 0:
        return -0.0 if negative else 0.0
    rounded = round_significand(value, 24, -149)
    if abs(rounded) >= Fraction(2) ** 128:
        return INF if rounded > 0 else -INF
    result = float(rounded)
    if result == 0:
        return -0.0 if value < 0 else 0.0
    return result


def extended(value):
    """A value held with a 64-bit significand (no formula here leaves its range)."""
    return round_significand(value, 64) if isinstance(value, Fraction) else value


def exact(x):
    """A finite nonzero value as a Fraction; zeros, infinities and NaNs stay
    floats, which keep their signs."""
    if isinstance(x, int):
        return Fraction(x) if x != 0 else 0.0
    if isinstance(x, float) and (x == 0 or math.isinf(x) or math.isnan(x)):
        return x
    return Fraction(x)


OPERATIONS = {"+": operator.add, "-": operator.sub, "*": operator.mul, "/": operator.truediv}


def operate(a, b, op):
    """a op b in extended precision; zeros, infinities and NaNs as IEEE."""
    a, b = exact(a), exact(b)
    if isinstance(a, Fraction) and isinstance(b, Fraction):
        r = OPERATIONS[op](a, b)
        return extended(r) if r != 0 else 0.0  # x - x is +0
    if op in "+-" and isinstance(a, Fraction) and b == 0:
        return a
    if op == "+" and isinstance(b, Fraction) and a == 0:
        return b
    if op == "-" and isinstance(b, Fraction) and a == 0:
        return -b
    if op == "/" and b == 0 and not math.isnan(b):
        if a == 0 or math.isnan(float(a)):
            return NAN
        return math.copysign(INF, float(a)) * math.copysign(1, b)
    return OPERATIONS[op](float(a), float(b))


def store(x):
    return to_float(x) if isinstance(x, Fraction) else x


# ---- The programs -------------------------------------------------------

def add(a, b):
    return operate(a, b, "+")


def sub(a, b):
    return operate(a, b, "-")


def mul(a, b):
    return operate(a, b, "*")


def div(a, b):
    return operate(a, b, "/")


def gradeavg(data):
    (nota1, nota2, nota3), _ = read(data, 0, 3)
    media = store(div(add(add(nota1, nota2), nota3), 3))
    return [f"A media eh {shown(media, 3)}\n"]


def weightedavg(data):
    (nota1, nota2, nota3), at = read(data, 0, 3)
    (peso1, peso2, peso3), _ = read(data, at, 3)
    numerator = add(add(mul(nota1, peso1), mul(nota2, peso2)), mul(nota3, peso3))
    media = store(div(numerator, add(add(peso1, peso2), peso3)))
    return [f"A media ponderada eh {shown(media, 3)}\n"]


def raisepct(data):
    (sal,), at = read(data, 0, 1)
    (perc,), _ = read(data, at, 1)
    aumento = store(div(mul(sal, perc), 100))
    novosal = store(add(sal, aumento))
    return [f"O valor do aumento eh {shown(aumento, 7)}\n", f"O novo salario eh {shown(novosal, 7)}\n"]


def taxcalc(data):
    (sal,), _ = read(data, 0, 1)
    imp = store(div(mul(sal, 10), 100))
    salreceber = store(sub(add(sal, 50), imp))
    return [f"Valor do imposto => {shown(imp, 7)}\n", f"Salario a receber => {shown(salreceber, 7)}\n"]


def netpay(data):
    (sal,), _ = read(data, 0, 1)
    grat = store(div(mul(sal, 5), 100))
    imp = store(div(mul(sal, 7), 100))
    salreceber = store(sub(add(sal, grat), imp))
    return [f"Valor da gratificacao => {shown(grat, 7)}\n", f"Valor do imposto => {shown(imp, 7)}\n",
            f"Salario a receber => {shown(salreceber, 7)}\n"]


def fixedraise(data):
    (sal,), _ = read(data, 0, 1)
    aumento = store(div(mul(sal, 25), 100))
    novosal = store(add(sal, aumento))
    return [f"O valor do aumento eh {shown(aumento, 7)}\n",
            f"O valor do novo salario eh {shown(novosal, 7)}\n"]


MODELS = {"gradeavg": gradeavg, "weightedavg": weightedavg, "taxcalc": taxcalc, "netpay": netpay,
          "raisepct": raisepct, "fixedraise": fixedraise}


def shown(value, width):
    """printf's %W.2f of a float: Python rounds the exact value correctly,
    ties to even, as the programs do; a NaN has no sign."""
    if isinstance(value, float) and math.isnan(value):
        return "nan".rjust(width)
    return "%*.2f" % (width, value)


# ---- Random typing ------------------------------------------------------

WHOLE = [b"0", b"7", b"10", b"1500", b"2500.50", b"-3", b"+4", b"08", b"1e3", b"1E+3", b"7.", b".5",
         b"-2.5", b"1000.35", b"8.25", b"99999999999999999999", b"3e38", b"1e40", b"-1e40",
         b"1e-46", b"1.4e-45", b"0x1.8p3", b"0X10", b"-0x1p-150", b"0x1p-149", b"0x10c5e29p-153",
         b"inf", b"-Infinity", b"nan", b"NaN(123)", b"-0", b"0.1", b"123456.78"]
HALF = [b"1e", b"1e+", b"1e-", b"1ee5", b"1.5.5", b"-.", b".", b"+", b"-", b"0x", b"0x.", b"0x.p1",
        b"0x1p", b"0x1p+", b"nan(", b"nan(abc", b"i", b"in", b"infin", b"infinit", b"n", b"na",
        b"i1", b"00x1", b".e5", b"1e5.5", b"+-1", b"1500,50", b"7,5"]
OTHER = [b",", b"x", b"abc", b"/", b"\xc3\xa9", b"\0", b"e5", b"p3", b"(", b")"]
SPACES = [b" ", b"\t", b"\n", b"\r\n", b"\v", b"\f", b"  ", b""]


def random_input(rng):
    parts = []
    for _ in range(rng.randrange(1, 9)):
        parts.append(rng.choice(rng.choice([WHOLE, WHOLE, HALF, OTHER])))
        parts.append(rng.choice(SPACES))
    return b"".join(parts) + rng.choice([b"\n", b""])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True, help="programs.json, the list of programs")
    parser.add_argument("cases", help="the program's dialogue table (for its name, prompts and inputs)")
    parser.add_argument("command", nargs="+")
    parser.add_argument("--runs", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=2008)
    harness.Platform.add_options(parser)
    options = parser.parse_args()
    platform = harness.Platform(options)
    prompts, cases = harness.parse(options.cases)
    name = os.path.basename(options.cases).removesuffix(".json")
    if name not in MODELS:
        sys.exit(f"real_model.py: no model of {name}; there is one of {', '.join(sorted(MODELS))}")
    model = MODELS[name]
    draws = next(p["draw"] for p in harness.programs(options.programs) if p["name"] == name)
    rng = random.Random(options.seed)
    drawer = harness.Random(options.seed)
    runs = [("case", case.given.encode("latin-1")) for case in cases]
    for number in range(options.runs):
        if number % 2 == 0:
            runs.append((number, harness.draw(draws[drawer.below(len(draws))], drawer).encode("ascii")))
        else:
            runs.append((number, random_input(rng)))

    def check(run):
        number, given = run
        wanted = platform.dialogue("".join(prompts) + "".join(model(given)))
        status, out, err = platform.run(options.command, platform.ends(given.decode("latin-1")))
        if status == 0 and out == wanted:
            return None
        return (f"seed {options.seed} run {number}: input {given!r}: status {status}\n"
                f"    stdout {out!r}\n    model  {wanted!r}")

    return harness.check_all(runs, check)


if __name__ == "__main__":
    sys.exit(main())
