#!/usr/bin/env python3
"""The same source gives the same bytes of every package: the packages of
a preset are made three times, from the source and from a copy of it in
another folder, built in other folders, seconds apart, under the umasks
022, 027 and 077, with another time zone and locale, and compared byte for
byte.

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

import harness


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
    harness.Platform.add_options(parser)  # taken, and of no matter here
    options = parser.parse_args()
    source = os.path.abspath(options.source)

    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "another source")
        copy_source(source, copy)
        environment = dict(os.environ)
        ways = [("umask 022", source, os.path.join(scratch, "first"), 0o022),
                ("umask 027", copy, os.path.join(scratch, "second place", "deeper"), 0o027),
                ("umask 077", copy, os.path.join(scratch, "third"), 0o077)]
        made = []
        for how, tree, work, mask in ways:
            old_mask = os.umask(mask)
            try:
                made.append((how, make(options, tree, work, environment)))
            finally:
                os.umask(old_mask)
            time.sleep(2)
            environment.update(TZ="America/Sao_Paulo", LANG="pt_BR.UTF-8", LC_ALL="pt_BR.UTF-8")

        faults = []
        _, first = made[0]
        for how, other in made[1:]:
            if sorted(first) != sorted(other):
                faults.append(f"the packages are {sorted(first)} and, under {how}, {sorted(other)}")
            for name in sorted(set(first) & set(other)):
                with open(first[name], "rb") as a, open(other[name], "rb") as b:
                    same = a.read() == b.read()
                print(f"{name}, under {how}: {'the same' if same else 'different'}")
                if not same:
                    faults.append(f"{name} differs under {how}: {first_difference(first[name], other[name])}")
    print("\n".join(faults))
    checked = len(first) * (len(made) - 1)
    print(f"{checked - len(faults)} passed, {len(faults)} failed")
    return 1 if faults or not first else 0


if __name__ == "__main__":
    sys.exit(main())
