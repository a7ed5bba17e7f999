#!/usr/bin/env python3
"""The sizes docs/web.md quotes are the site's: the page, the smallest and
the largest program, and the smallest and the largest step build, each in
kilobytes of 1,000 bytes, rounded to the nearest. The page is the same
bytes from every build; what the compiler makes (the programs, the step
builds) is quoted as Debian 12's clang makes it, and another clang's (19,
on Debian 13) may be a tenth smaller or larger: a program grown more than
that still fails.

    docs_sizes.py --doc docs/web.md --site SITE_DIR
"""

import argparse
import glob
import os
import re
import sys

import harness

# What the doc says, of which files, and how far from it they may be, as
# a share of it: (pattern, the files' glob, share).
QUOTED = [
    (r"`index\.html` \((\d+) KB", "index.html", 0),
    (r"each program is (\d+) KB to\s+(\d+) KB of WebAssembly", "programs/*[0-9a-f].wasm", 0.1),
    (r"\(`programs/NAME-HASH\.steps\.js`, (\d+) KB to (\d+) KB\)", "programs/*.steps.js", 0.1),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--doc", required=True)
    parser.add_argument("--site", required=True)
    harness.Platform.add_options(parser)  # taken, and of no matter here
    options = parser.parse_args()
    text = open(options.doc, encoding="utf-8").read()
    faults = []
    for pattern, files, share in QUOTED:
        found = re.search(pattern, text)
        sizes = sorted(os.path.getsize(f) for f in glob.glob(os.path.join(options.site, files)))
        if not found or not sizes:
            faults.append(f"{options.doc} quotes no size matching {pattern!r}, or the site has no {files}")
            continue
        kb = [round(sizes[0] / 1000), round(sizes[-1] / 1000)][:len(found.groups())]
        quoted = [int(g) for g in found.groups()]
        if any(abs(k - q) > q * share for k, q in zip(kb, quoted)):
            faults.append(f"{options.doc} says {found.group(0)!r}; {files} is {sizes[0]} to {sizes[-1]} "
                          f"bytes: {' to '.join(f'{k} KB' for k in kb)}")
    print("\n".join(faults))
    print(f"{len(QUOTED)} sizes read, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
