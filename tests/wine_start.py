#!/usr/bin/env python3
"""Makes the Wine prefix that the Windows tests share ready, and starts the
wineserver that serves it for the whole test run.

    wine_start.py WINESERVER -- COMMAND...

COMMAND runs a Windows program (the emulator in front, as the tests use it).
The prefix is $WINEPREFIX. A prefix made by another Wine (another version,
or the 32-bit Wine added or taken away beside the 64-bit one) is not always
usable by this one, so the prefix remembers which Wine made it and is made
again when that Wine is gone. A failing start prints Wine's own words.
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile

STAMP = "made-by-wine.txt"


def wine_identity(command, wineserver):
    """Text that changes whenever the installed Wine changes: its version and
    the files beside its real wineserver."""
    version = subprocess.run(command + ["--version"], capture_output=True, timeout=STARTING,
                             text=True, stdin=subprocess.DEVNULL).stdout.strip()
    where = os.path.dirname(os.path.realpath(shutil.which(wineserver) or wineserver))
    files = []
    for name in sorted(os.listdir(where)):
        info = os.stat(os.path.join(where, name))
        files.append(f"{name} {info.st_size} {info.st_mtime_ns}")
    return "\n".join([version, where] + files) + "\n"


# How long a start of Wine may take, in seconds: making a prefix afresh
# takes a while on a loaded machine.
STARTING = 300


def quietly(command):
    """Runs command with Wine's output in a file, not on our pipes: Wine's
    background processes would keep a pipe open long after the command."""
    with tempfile.TemporaryFile() as output:
        try:
            status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=output,
                                    stderr=subprocess.STDOUT, timeout=STARTING).returncode
        except subprocess.TimeoutExpired:
            status = f"not ended within {STARTING} s"
        output.seek(0)
        return status, output.read().decode(errors="replace")


def open_files_as_allowed():
    """The server of every Wine process of the run holds files for each of
    them, many at once when the tests run side by side: more than the soft
    limit of 1,024 open files a desktop login gives. It may have as many as
    the hard limit allows (it inherits the limit)."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def main():
    if "--" not in sys.argv or sys.argv.index("--") != 2:
        sys.exit("usage: wine_start.py WINESERVER -- COMMAND...")
    wineserver, command = sys.argv[1], sys.argv[3:]
    prefix = os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")
    identity = wine_identity(command, wineserver)
    stamp = os.path.join(prefix, STAMP)
    try:
        with open(stamp) as f:
            made_by = f.read()
    except OSError:
        made_by = None
    if made_by != identity and os.path.exists(prefix):
        print(f"{prefix} was made by another Wine: making it again")
        quietly([wineserver, "-k"])
        shutil.rmtree(prefix)
    os.makedirs(prefix, exist_ok=True)

    # One server for the whole run, so no test pays for Wine's start.
    open_files_as_allowed()
    quietly([wineserver, "-p"])
    status, said = quietly(command + ["cmd", "/c", "exit"])
    if status != 0:
        print(f"Wine did not start (status {status}); it said:\n{said}")
        return 1
    with open(stamp, "w") as f:
        f.write(identity)
    print(f"Wine is ready in {prefix}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
