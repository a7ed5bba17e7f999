#!/usr/bin/env python3
"""A program of the Linux archive runs on any Linux: taken out of the
.tar.xz that cpack makes and run in an empty root, a folder that holds
nothing but the program itself (no C library, no loader, no /dev), where
it must still give its first dialogue case.

    empty_root.py --config CPackConfig.cmake [--cpack CPACK] CASES

The root is entered by chroot as root, else by unshare's user namespace.
Exits 77 (skipped) where neither can be done here.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

import harness


def enter(root):
    """The command that runs a program in root, or None."""
    if hasattr(os, "geteuid") and os.geteuid() == 0 and shutil.which("chroot"):
        return ["chroot", root]
    if shutil.which("unshare"):
        tried = subprocess.run(["unshare", "--user", "--map-root-user", "--root", root, "/x"],
                               capture_output=True, text=True)
        if "cannot" not in tried.stderr and "Operation not permitted" not in tried.stderr:
            return ["unshare", "--user", "--map-root-user", "--root", root]
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", required=True)
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("cases")
    harness.Platform.add_options(parser)
    options = parser.parse_args()
    platform = harness.Platform(options)
    program = os.path.splitext(os.path.basename(options.cases))[0]
    prompts, cases = harness.parse(options.cases)
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "root")
        os.mkdir(root)
        runner = enter(root)
        if runner is None:
            print("skipped: no way to enter an empty root here (chroot needs root; unshare's "
                  "user namespaces are not allowed)")
            return harness.SKIPPED
        made = subprocess.run([options.cpack, "--config", options.config, "-G", "TXZ",
                               "-B", os.path.join(scratch, "made")], capture_output=True, text=True)
        packages = glob.glob(os.path.join(scratch, "made", "*.tar.xz"))
        if made.returncode != 0 or len(packages) != 1:
            print(made.stdout, made.stderr)
            return 1
        with tarfile.open(packages[0]) as archive:
            member = next(m for m in archive.getmembers() if m.name.endswith("/bin/" + program))
            archive.extract(member, os.path.join(scratch, "unpacked"))
        shutil.copy2(os.path.join(scratch, "unpacked", member.name), os.path.join(root, program))
        print(f"{os.path.basename(packages[0])}: bin/{program} alone in an empty root, by "
              f"{runner[0]}")
        faults = harness.check_case(cases[0], prompts, runner + ["/" + program], platform)
    print("\n".join(faults))
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
