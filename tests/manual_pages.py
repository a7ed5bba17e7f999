#!/usr/bin/env python3
"""Each manual page renders without a warning, as man -l shows it: groff
with every warning on (or mandoc's lint where there is no groff).

    manual_pages.py -- PAGE.1.gz...

Exits 77 (skipped) where neither groff nor mandoc is installed.
"""

import gzip
import shutil
import subprocess
import sys

import dialogue


def main():
    pages = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not pages:
        sys.exit("usage: manual_pages.py -- PAGE.1.gz...")
    if shutil.which("groff"):
        command = ["groff", "-ww", "-mandoc", "-Tutf8", "-z"]
    elif shutil.which("mandoc"):
        command = ["mandoc", "-T", "lint", "-W", "warning"]
    else:
        print("skipped: neither groff nor mandoc is installed (Debian's groff)")
        return dialogue.SKIPPED
    faults = []
    for page in pages:
        said = subprocess.run(command, input=gzip.open(page).read(), capture_output=True)
        if said.returncode != 0 or said.stderr or (command[0] == "mandoc" and said.stdout):
            faults.append(f"{page}: {(said.stderr + said.stdout).decode(errors='replace')}")
    print("\n".join(faults))
    print(f"{len(pages) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
