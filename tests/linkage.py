#!/usr/bin/env python3
"""The programs need no library beyond the system's C library: on Linux
libc (and libm), on Windows KERNEL32 and msvcrt; a static build needs none.
A C++ runtime pulled in by accident (libstdc++, libgcc_s, a DLL beside the
.exe) would double a run's memory or stop the program on a bare machine.

    linkage.py --objdump OBJDUMP [platform options] -- PROGRAM...
"""

import argparse
import re
import subprocess
import sys

import dialogue

ALLOWED = {"libc.so.6", "libm.so.6", "kernel32.dll", "msvcrt.dll"}
NEEDED = re.compile(rb"^\s*(?:NEEDED\s+|DLL Name:\s*)(\S+)\s*$", re.MULTILINE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("programs", nargs="+")
    dialogue.Platform.add_options(parser)
    options = parser.parse_args()
    faults = []
    for program in options.programs:
        headers = subprocess.run([options.objdump, "-p", program], capture_output=True,
                                 check=True).stdout
        extra = sorted({n.decode() for n in NEEDED.findall(headers)
                        if n.decode().lower() not in ALLOWED})
        if extra:
            faults.append(f"{program} needs {', '.join(extra)}")
    print("\n".join(faults))
    print(f"{len(options.programs) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
