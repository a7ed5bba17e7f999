#!/usr/bin/env python3
"""The harness draws what conferir draws: for a few seeds, conferir's own
draw (conferir_draws, built from conferir/cases.cpp) and the harness's
(harness.draw) give the same typings, from the same list of draws
(programs.json: DRAW, then FAR); and both draw only what the forms allow,
reaching the ends of every range and choice (tried on small forms).

    draws.py --programs programs.json -- CONFERIR_DRAWS
"""

import argparse
import subprocess
import sys

import harness

COUNT = 200


def faults_for(seed, programs, command):
    done = subprocess.run(command + [str(seed), str(COUNT)], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        return [f"conferir_draws: status {done.returncode}: {done.stderr[-500:]}"]
    theirs = [line.split("\t") for line in done.stdout.splitlines()]
    ours = []
    rng = harness.Random(seed)
    for program in programs:
        for _ in range(COUNT):
            which = rng.below(len(program["draw"]))
            ours.append([program["name"], str(which),
                         harness.draw(program["draw"][which], rng).replace("\n", "\\n")])
    faults = [f"seed {seed}: conferir drew {t}, the harness {o}" for t, o in zip(theirs, ours) if t != o]
    if len(theirs) != len(ours):
        faults.append(f"seed {seed}: conferir drew {len(theirs)} typings, the harness {len(ours)}")
    return faults[:5]


# Small forms, each with every value it may give.
FORMS = {"{1..3}": {"1", "2", "3"}, "{-2..0}": {"-2", "-1", "0"},
         "{0..1.1}": {"0", "1", "0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"},
         "{a|b|c}": {"a", "b", "c"}}


def form_faults():
    faults = []
    rng = harness.Random(1)
    for form, values in FORMS.items():
        seen = {harness.draw(form, rng) for _ in range(2000)}
        if seen != values:
            faults.append(f"{form} drew {sorted(seen)}, wanted {sorted(values)}")
    ints = [int(harness.draw("{int}", rng)) for _ in range(4000)]
    if min(ints) < -2**31 or max(ints) > 2**31 - 1:
        faults.append(f"{{int}} drew {min(ints)} to {max(ints)}, beyond 32 bits")
    if max(ints) < 2**31 - 1000 or min(ints) > -2**31 + 999:
        faults.append(f"{{int}} never came near either end: {min(ints)} to {max(ints)}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--programs", required=True)
    parser.add_argument("command", nargs="+")
    harness.Platform.add_options(parser)  # taken, and of no matter here
    options = parser.parse_args()
    programs = harness.programs(options.programs)
    faults = form_faults()
    for seed in (0, 2008, 18446744073709551615):
        faults += faults_for(seed, programs, options.command)
    print("\n".join(faults))
    print(f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
