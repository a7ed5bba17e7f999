#!/usr/bin/env python3
"""The same source gives the same bytes of every package: the packages of
a preset are made twice, from the source and from a copy of it in another
folder, built in two other folders, a few seconds apart, with another umask,
time zone and locale, and compared byte for byte.

    reproducible.py --preset NAME --source DIR [--cmake CMAKE] [--cpack CPACK]
                    [platform options] -- GENERATOR...

Only the programs and their packages are built (no tests).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dialogue


def make(options, source, work, environment):
    build = os.path.join(work, "build")
    out = os.path.join(work, "packages")
    steps = [
        [options.cmake, "--preset", options.preset, "-S", source, "-B", build,
         "-DBUILD_TESTING=OFF"],
        [options.cmake, "--build", build, "--parallel", str(os.cpu_count() or 2)],
    ] + [[options.cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-G", generator,
          "-B", out] for generator in options.generators]
    for step in steps:
        done = subprocess.run(step, env=environment, capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"{' '.join(step)} failed:\n{done.stdout[-3000:]}{done.stderr[-3000:]}")
    return {name: os.path.join(out, name) for name in sorted(os.listdir(out))
            if os.path.isfile(os.path.join(out, name))}


def copy_source(source, into):
    """The source as a checkout has it, .git included (for the time of the
    last commit), without the build folders."""
    shutil.copytree(source, into, symlinks=True,
                    ignore=lambda folder, names: ["build"] if folder == source else [])


def first_difference(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        x, y = fa.read(), fb.read()
    for at, (p, q) in enumerate(zip(x, y)):
        if p != q:
            return f"first at byte {at} (of {len(x)} and {len(y)} bytes)"
    return f"{len(x)} and {len(y)} bytes"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preset", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("generators", nargs="+")
    dialogue.Platform.add_options(parser)  # taken, and of no matter here
    options = parser.parse_args()
    source = os.path.abspath(options.source)

    with tempfile.TemporaryDirectory() as scratch:
        first_work = os.path.join(scratch, "first")
        second_work = os.path.join(scratch, "second place", "deeper")
        copy = os.path.join(scratch, "another source")
        copy_source(source, copy)
        environment = dict(os.environ)
        first = make(options, source, first_work, environment)
        time.sleep(2)
        environment.update(TZ="America/Sao_Paulo", LANG="pt_BR.UTF-8", LC_ALL="pt_BR.UTF-8")
        old_mask = os.umask(0o002)
        try:
            second = make(options, copy, second_work, environment)
        finally:
            os.umask(old_mask)

        faults = []
        if sorted(first) != sorted(second):
            faults.append(f"the packages are {sorted(first)} and {sorted(second)}")
        for name in sorted(set(first) & set(second)):
            with open(first[name], "rb") as a, open(second[name], "rb") as b:
                same = a.read() == b.read()
            print(f"{name}: {'the same' if same else 'different'}")
            if not same:
                faults.append(f"{name} differs: {first_difference(first[name], second[name])}")
    print("\n".join(faults))
    print(f"{len(first) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults or not first else 0


if __name__ == "__main__":
    sys.exit(main())
