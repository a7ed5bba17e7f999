#!/usr/bin/env python3
"""The programs and conferir need no library beyond the system's C
library: on Linux libc (and libm), on Windows KERNEL32 and msvcrt (and
SHELL32 for conferir); a static build needs none;
a WebAssembly program imports only WASI's own functions. A C++ runtime
pulled in by accident (libstdc++, libgcc_s, a DLL beside the .exe) would
double a run's memory or stop the program on a bare machine.

    linkage.py --objdump OBJDUMP [platform options] -- PROGRAM...
    linkage.py --wasm-imports "node tests/wasi_run.mjs --imports" -- PROGRAM.wasm...
"""

import argparse
import re
import shlex
import subprocess
import sys

import harness

# shell32.dll, Windows' own, is conferir's: its command line in UTF-16.
ALLOWED = {"libc.so.6", "libm.so.6", "kernel32.dll", "msvcrt.dll", "shell32.dll"}
NEEDED = re.compile(rb"^\s*(?:NEEDED\s+|DLL Name:\s*)(\S+)\s*$", re.MULTILINE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump")
    parser.add_argument("--wasm-imports", help="the command that lists a .wasm's imports")
    parser.add_argument("programs", nargs="+")
    harness.Platform.add_options(parser)
    options = parser.parse_args()
    if not options.objdump and not options.wasm_imports:
        parser.error("one of --objdump and --wasm-imports is needed")
    faults = []
    for program in options.programs:
        if options.wasm_imports:
            imports = subprocess.run(shlex.split(options.wasm_imports) + [program],
                                     capture_output=True, text=True, check=True).stdout.split("\n")
            extra = sorted({i for i in imports if i and not i.startswith("wasi_snapshot_preview1 ")})
            if extra:
                faults.append(f"{program} imports {', '.join(extra)}")
            continue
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
