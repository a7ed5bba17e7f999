#!/usr/bin/env python3
"""The cost of each program's run against two yardsticks built the same way:
an empty program, and a plain C program that does the same dialogue with
one scanf per read and one printf per line (bench/plain.c).

    bench/run.py [BUILD_DIR]      (default: build/default)

Runs each program with its typical input (the first case of its dialogue
table) on a pipe, the plain C program with the same dialogue and input, and
the empty program, and prints a Markdown table of
  - wall time over many runs (hyperfine, which takes off the shell's own
    start-up), and its ratio to the plain program's;
  - instructions executed (valgrind's callgrind; the same count every time
    for the same binary and input), and the ratios to the empty and the
    plain program's;
  - peak memory (/usr/bin/time), and the ratio to the plain program's;
with the goal: within 1.01 times the plain program's instructions and 1.1
times its peak memory. Then the 100 MB white-space figure. A benchmark, not
a test: it reports and always exits 0 once it has measured.
"""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests"))
import harness  # noqa: E402

INSTRUCTION_GOAL, MEMORY_GOAL = 1.01, 1.10
# The tools it measures with, and the Debian package of each.
TOOLS = {"hyperfine": "hyperfine", "valgrind": "valgrind", "/usr/bin/time": "time"}


def instructions(command, input_path):
    with open(input_path, "rb") as given:
        err = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                             + command, stdin=given, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, check=True).stderr
    return int(re.search(r"Collected : (\d+)", err).group(1))


def peak_kib(command, input_path, runs=15):
    peaks = []
    for _ in range(runs):
        with open(input_path, "rb") as given, tempfile.NamedTemporaryFile("r") as out:
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] + command, stdin=given,
                           stdout=subprocess.DEVNULL, check=True)
            peaks.append(int(out.read().split()[-1]))
    return statistics.median(peaks)


def wall_ms(commands):
    """Mean wall time of each shell command, in milliseconds."""
    with tempfile.NamedTemporaryFile("r", suffix=".json") as out:
        subprocess.run(["hyperfine", "--warmup", "20", "--runs", "300", "--style", "none",
                        "--export-json", out.name] + commands,
                       stdout=subprocess.DEVNULL, check=True)
        return [r["mean"] * 1000 for r in json.load(out)["results"]]


def ratio(a, b, digits):
    """a / b as the table writes it; where b is 0 (a measure that a loaded
    machine left empty), a dash: the benchmark reports, it never fails."""
    return f"{a / b:.{digits}f}" if b else "-"


def main():
    if len(sys.argv) > 2 or sys.argv[1:2] in (["-h"], ["--help"]):
        print("usage: bench/run.py [BUILD_DIR]   (default: build/default)")
        return 0 if len(sys.argv) == 2 else 2
    missing = [package for tool, package in TOOLS.items() if not shutil.which(tool)]
    if missing:
        print(f"bench/run.py needs Debian's {', '.join(missing)}: apt-get install {' '.join(missing)}",
              file=sys.stderr)
        return 1
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build", "default")
    if not all(os.path.exists(os.path.join(build, "bench", y)) for y in ("bench_empty", "bench_plain")):
        print(f"bench/run.py: no build in {build}: build it first (cmake --workflow --preset default)",
              file=sys.stderr)
        return 1
    empty = os.path.join(build, "bench", "bench_empty")
    plain = os.path.join(build, "bench", "bench_plain")
    programs = harness.programs(os.path.join(build, "programs.json"))
    # The programs whose dialogue the plain C program has (it says so of the
    # others, with status 2): the others have no yardstick to be held to.
    names = [p["name"] for p in programs if subprocess.run(
        [plain, p["name"]], stdin=subprocess.DEVNULL, capture_output=True).returncode == 0]
    for p in programs:
        if p["name"] not in names:
            print(f"{p['name']}: bench/plain.c has no dialogue of it, so no yardstick\n")
    with tempfile.TemporaryDirectory() as work:
        rows = []
        inputs = {}
        cases_of = {p["name"]: p["cases"] for p in programs}
        for name in names:
            _, cases = harness.parse(cases_of[name])
            inputs[name] = os.path.join(work, name)
            with open(inputs[name], "w") as f:
                f.write(cases[0].given)
        binaries = {name: os.path.join(build, "bin", name) for name in names}
        # The empty program runs first and last; the faster of the two is the
        # base, so that a machine still warming up does not flatter anyone.
        empty_command = f"{empty} < {inputs[names[0]]}"
        times = wall_ms([empty_command]
                        + [f"{binaries[n]} < {inputs[n]}" for n in names]
                        + [f"{plain} {n} < {inputs[n]}" for n in names] + [empty_command])
        base_time = min(times[0], times[-1])
        ours, plains = times[1:1 + len(names)], times[1 + len(names):-1]
        base_instructions = instructions([empty], inputs[names[0]])
        base_peak = peak_kib([empty], inputs[names[0]])

        print("| program | wall ms | x plain | instructions | x empty | x plain | peak KiB | x plain | goal |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---|")
        print(f"| (empty) | {base_time:.2f} | | {base_instructions} | 1.000 | | {base_peak:.0f} | | |")
        for name, t, plain_time in zip(names, ours, plains):
            count = instructions([binaries[name]], inputs[name])
            plain_count = instructions([plain, name], inputs[name])
            peak = peak_kib([binaries[name]], inputs[name])
            plain_peak = peak_kib([plain, name], inputs[name])
            outside = [what for what, mine, theirs, goal in (
                ("instructions", count, plain_count, INSTRUCTION_GOAL),
                ("memory", peak, plain_peak, MEMORY_GOAL)) if theirs and mine / theirs > goal]
            rows.append(not outside)
            print(f"| {name} | {t:.2f} | {ratio(t, plain_time, 2)} | {count} | "
                  f"{ratio(count, base_instructions, 3)} | {ratio(count, plain_count, 3)} | {peak:.0f} | "
                  f"{ratio(peak, plain_peak, 2)} | "
                  f"{'outside: ' + ', '.join(outside) if outside else 'within'} |")
        print(f"\n{sum(rows)} of {len(rows)} programs within the goal "
              f"({INSTRUCTION_GOAL}x the plain program's instructions, {MEMORY_GOAL}x its peak memory)\n")

    print("White space before a number (monthname):\n")
    subprocess.run([sys.executable, os.path.join(SOURCE, "tests", "big_input.py"), "--",
                    binaries["monthname"]])
    return 0


if __name__ == "__main__":
    sys.exit(main())
