#!/usr/bin/env python3
"""A package as a student gets it: made by cpack, unpacked into a scratch
folder as the student would unpack it (a .deb with dpkg-deb -x, not
installed), and one program run from there with its first dialogue case.

    package.py --generator TGZ|DEB|ZIP --config CPackConfig.cmake [--cpack CPACK]
               [platform options] CASES -- [EMULATOR...]

The program is the one whose CASES are given. EMULATOR runs it where the
package is for another system (wine, qemu). Exits 77 (skipped) when the
tool to unpack a .deb is missing.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

import dialogue

SUFFIX = {"TGZ": ".tar.gz", "DEB": ".deb", "ZIP": ".zip"}


def unpack(package, generator, into):
    if generator == "TGZ":
        with tarfile.open(package) as archive:
            archive.extractall(into)
    elif generator == "ZIP":
        with zipfile.ZipFile(package) as archive:
            archive.extractall(into)
    else:
        subprocess.run(["dpkg-deb", "-x", package, into], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generator", choices=sorted(SUFFIX), required=True)
    parser.add_argument("--config", required=True, help="the build's CPackConfig.cmake")
    parser.add_argument("--cpack", default="cpack", help="the cpack program")
    parser.add_argument("cases")
    parser.add_argument("emulator", nargs="*")
    dialogue.Platform.add_options(parser)
    options = parser.parse_args()
    if options.generator == "DEB" and not shutil.which("dpkg-deb"):
        print("skipped: dpkg-deb, which unpacks a .deb, is not installed (Debian's dpkg)")
        return dialogue.SKIPPED
    platform = dialogue.Platform(options)
    program = os.path.splitext(os.path.basename(options.cases))[0]
    prompts, cases = dialogue.parse(options.cases)

    with tempfile.TemporaryDirectory() as scratch:
        made = subprocess.run([options.cpack, "--config", options.config, "-G", options.generator,
                               "-B", os.path.join(scratch, "made")], capture_output=True, text=True)
        packages = glob.glob(os.path.join(scratch, "made", "*" + SUFFIX[options.generator]))
        if made.returncode != 0 or len(packages) != 1:
            print(made.stdout, made.stderr)
            print(f"cpack made {packages}")
            return 1
        print(f"made {os.path.basename(packages[0])}")
        unpacked = os.path.join(scratch, "unpacked")
        unpack(packages[0], options.generator, unpacked)
        found = [p for p in glob.glob(os.path.join(unpacked, "**", "*"), recursive=True)
                 if os.path.basename(p) in (program, program + ".exe")]
        texts = glob.glob(os.path.join(unpacked, "**", "LEIAME.txt"), recursive=True)
        if len(found) != 1 or len(texts) != 1:
            print(f"the package holds {found} and {texts}, wanted one {program} and one LEIAME.txt")
            return 1
        print(f"unpacked {os.path.relpath(found[0], unpacked)}")
        faults = dialogue.check(cases[0], prompts, options.emulator + [found[0]], platform)
    print("\n".join(faults))
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
