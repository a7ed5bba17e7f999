#!/usr/bin/env python3
"""The step builds of the web page's "Passo a passo", run under Node.js
through the page's own WASI and desk check on every case of every dialogue
table, against the programs themselves:

  - the step build writes byte for byte what the program writes, and ends
    with its status;
  - every number the program prints (but the numbers of its prompts and
    of its source's own texts) is the last value of one of its variables,
    to the digits printed: an int as it is, a float rounded to that many
    decimals, a tie to the even digit, as printf does;
  - each step stops only at lines the step build says a step may stop at,
    the last step is the end, and a line that writes a text of the
    program's own source is the line of the source that holds that text:
    the lines visited are the program's branch for that input;
  - a variable shows no value before a store or a read gives it one;
  - with a compiler for this machine and its gcov (--host-cxx, --gcov), the
    lines of main that the step build stops at are those that the program
    built here with the compiler's coverage runs on the same input (where
    gcov counts a line at all): the program's branch, told by another
    tool.

    steps.py --programs programs.json --sources SOURCE_DIR --built WEB_DIR --node NODE
             [--host-cxx CXX --gcov GCOV]
"""

import argparse
import decimal
import glob
import shutil
import tempfile
import json
import os
import re
import struct
import subprocess
import sys

import harness

NUMBER = re.compile(r"-?\d+(?:\.(\d+))?")


def as_printed(kind, text, decimals):
    """the variable's value (its desk check text) as printf prints it"""
    if kind == "int":
        return text if decimals == 0 else None
    if text in ("nan", "inf", "-inf"):
        return None
    # The float's exact value: the text names it uniquely among floats.
    exact = decimal.Decimal(struct.unpack("<f", struct.pack("<f", float(text)))[0])
    quantum = decimal.Decimal(1).scaleb(-decimals)
    with decimal.localcontext() as context:
        context.prec = 200  # a float's whole value has 39 digits at most
        return str(exact.quantize(quantum, rounding=decimal.ROUND_HALF_EVEN))


def made_of(number, decimals, values):
    """whether a printed number is one value as printed, or whole numbers
    printed side by side (%d%d) and then, maybe, one value more"""
    if any(as_printed(kind, text, decimals) == number for kind, text in values):
        return True
    return any(number.startswith(text) and len(text) < len(number) and
               made_of(number[len(text):], decimals, values)
               for kind, text in values if kind == "int")


def leading_words(text):
    """the text a line begins with, up to its first number or sign"""
    first = text.split("\n")[0]
    return re.match(r"[A-Za-z][A-Za-z ]{3,}", first)


# The frame built for this machine, for the coverage runs: its portable
# files and a POSIX pause.
FRAME = ["output", "input", "reading", "real_number", "extended", "console", "pause_posix",
         "hand_back", "signals", "pause_state", "terminal_modes", "stdin_flags", "tty"]


def build_frame(options, scratch):
    frame = os.path.join(options.sources, "frame")
    objects = []
    for name in FRAME:
        out = os.path.join(scratch, f"frame-{name}.o")
        subprocess.run([options.host_cxx, "-std=c++20", "-O1", "-fno-exceptions", "-I", frame, "-c",
                        os.path.join(frame, f"{name}.cpp"), "-o", out], check=True, capture_output=True)
        objects.append(out)
    return objects


def covered_lines(program, inputs, options, frame_objects, scratch):
    """For each input, the lines of the program's file that gcov counts as
    run, and those it counts at all."""
    name, folder = program["name"], program["folder"]
    source = os.path.join(options.sources, folder, f"{name}.cpp")
    work = os.path.join(scratch, name)
    os.makedirs(work)
    subprocess.run([options.host_cxx, "-std=c++20", "-O0", "--coverage", "-I",
                    os.path.join(options.sources, "frame"), "-c", source, "-o",
                    os.path.join(work, f"{name}.o")], check=True, capture_output=True)
    binary = os.path.join(work, name)
    subprocess.run([options.host_cxx, "--coverage", os.path.join(work, f"{name}.o"), *frame_objects,
                    "-o", binary], check=True, capture_output=True)
    answers = []
    for given in inputs:
        for old in glob.glob(os.path.join(work, "*.gcda")):
            os.remove(old)
        subprocess.run([binary], input=given.encode("latin-1"), capture_output=True, timeout=harness.HANG)
        subprocess.run([options.gcov, "-o", work, source], cwd=work, capture_output=True, check=True)
        run, counted = set(), set()
        with open(os.path.join(work, f"{name}.cpp.gcov"), encoding="utf-8", errors="replace") as f:
            for line in f:
                count, number = (part.strip() for part in line.split(":", 2)[:2])
                if count == "-" or not number.isdigit():
                    continue
                counted.add(int(number))
                if not count.startswith("#####"):
                    run.add(int(number))
        answers.append((run, counted))
    return answers


def check_program(program, options):
    name, folder = program["name"], program["folder"]
    prompts, cases = harness.parse(program["cases"])
    with open(os.path.join(options.sources, folder, f"{name}.cpp"), encoding="utf-8") as f:
        source = f.read().split("\n")
    built = os.path.join(options.built, "programs")
    meta_path = os.path.join(built, f"{name}.steps.json")
    with open(meta_path, encoding="utf-8") as f:
        meta = json.load(f)
    inputs = [case.given for case in cases]
    done = subprocess.run([options.node, os.path.join(os.path.dirname(__file__), "steps_run.mjs"),
                           os.path.join(built, f"{name}.wasm"), os.path.join(built, f"{name}.steps.wasm"),
                           meta_path], input=json.dumps(inputs).encode(), capture_output=True,
                          timeout=600)
    if done.returncode != 0:
        return [f"{name}: steps_run.mjs: status {done.returncode}: {done.stderr.decode()[-2000:]}"]
    faults = []
    coverage = [None] * len(cases)
    if options.host_cxx:
        with tempfile.TemporaryDirectory() as scratch:
            coverage = covered_lines(program, inputs, options, build_frame(options, scratch), scratch)
    source_text = "\n".join(source)
    for case, answer, covered in zip(cases, json.loads(done.stdout), coverage):
        where = f"{case.where}: input {case.given!r}"
        plain, stepped, made = answer["program"], answer["steps"], answer["made"]
        if stepped != plain:
            faults.append(f"{where}: the step build wrote {stepped!r}\n      the program {plain!r}")
            continue
        lines = [step["line"] for step in made]
        if not lines or lines[-1] is not None or any(l not in meta["lines"] for l in lines[:-1]):
            faults.append(f"{where}: steps at lines {lines}, which may stop at {meta['lines']}")
            continue
        for k in range(1, len(made)):
            words = leading_words(made[k]["wrote"])
            line = made[k - 1]["line"]
            # A line that writes a text of its own (a table's, or the
            # frame's pause, is elsewhere) holds that text.
            if words and words.group(0).strip() in source_text and '"' in source[line - 1]:
                if words.group(0).strip() not in source[line - 1]:
                    faults.append(f"{where}: {made[k]['wrote']!r} is written by line {line}: "
                                  f"{source[line - 1].strip()!r}")
        if covered is not None:
            run, counted = covered
            # Every line of main that gcov counts but main's own (its entry).
            stopped = {line for line in lines[:-1]} & counted
            if stopped != run - {meta["main"]}:
                faults.append(f"{where}: the step build stops at lines {sorted(stopped)}; gcov runs "
                              f"{sorted(run - {meta['main']})}")
        first = made[0]["values"]
        if any(v["text"] is not None for v in first):
            faults.append(f"{where}: a value before the first line: {first}")
        # The numbers printed, but for the prompts' and the pause's.
        result = plain["out"]
        for prompt in prompts:
            result = result.replace(prompt, "", 1)
        result = result.split("\n")[:-2] if result.endswith("\n") else result.split("\n")
        last = made[-1]["values"]
        kinds = [v["type"] for v in meta["variables"]]
        for number in NUMBER.finditer("\n".join(result)):
            decimals = len(number.group(1) or "")
            if made_of(number.group(0), decimals, [(k, v["text"]) for k, v in zip(kinds, last)
                                                   if v["text"] is not None]):
                continue
            if re.search(rf"(?<![\d.]){re.escape(number.group(0))}(?![\d.])", source_text):
                continue  # a number of the source's own text
            faults.append(f"{where}: {number.group(0)} is printed, and no variable holds it "
                          f"at the end: {[(v['name'], w['text']) for v, w in zip(meta['variables'], last)]}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--built", required=True)
    parser.add_argument("--node", required=True)
    parser.add_argument("--host-cxx", help="a C++ compiler for this machine, for the coverage runs")
    parser.add_argument("--gcov", help="its gcov")
    harness.Platform.add_options(parser)
    options = parser.parse_args()
    options.sources = os.path.abspath(options.sources)  # gcov runs in a folder of its own
    programs = harness.programs(options.programs)
    return harness.check_all(programs, lambda p: "\n".join(check_program(p, options)) or None)


if __name__ == "__main__":
    sys.exit(main())
