#!/usr/bin/env python3
"""100 MB of white space before a number: read in time proportional to its
size and in constant memory. Runs monthname with 1, 10 and 100 MB of mixed
white space before "7" and prints the time and peak memory of each run.
Fails when the answer is wrong or when the peak memory grows with the input;
the times are shown, not judged.

    big_input.py -- COMMAND...
"""

import os
import subprocess
import sys
import tempfile
import threading
import time

import dialogue

SPACE = b" \t\n\r\v\f" * (1 << 16)  # 384 KiB of every kind of white space
MEMORY_GROWTH = 1024  # KiB the peak may grow by while the input grows 99 MB
ANSWER = b"Julho \n"
PAUSE = dialogue.PAUSE_TEXT.encode("ascii")


def run(command, megabytes):
    """Runs command with `megabytes` of white space and then "7" on its stdin;
    returns (status, stdout, seconds, peak KiB). The peak is measured by
    /usr/bin/time, a small process to fork from: a child forked from Python
    would count Python's memory as its own."""
    peak_file = tempfile.NamedTemporaryFile(mode="r")
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file.name] + command,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    out = []

    def feed():
        left = megabytes << 20
        while left > 0:
            chunk = SPACE[:left]
            proc.stdin.write(chunk)
            left -= len(chunk)
        proc.stdin.write(b"7\n")
        proc.stdin.close()

    reader = threading.Thread(target=lambda: out.append(proc.stdout.read()))
    writer = threading.Thread(target=feed)
    start = time.monotonic()
    reader.start()
    writer.start()
    proc.wait()
    seconds = time.monotonic() - start
    writer.join()
    reader.join()
    return proc.returncode, out[0], seconds, int(peak_file.read().split()[-1])


def main():
    command = sys.argv[sys.argv.index("--") + 1:]
    peaks, faults = {}, []
    print(f"{'input':>8} {'seconds':>8} {'MB/s':>8} {'peak KiB':>9}")
    for megabytes in (1, 10, 100):
        status, out, seconds, peak = run(command, megabytes)
        peaks[megabytes] = peak
        print(f"{megabytes:>5} MB {seconds:>8.3f} {megabytes / seconds:>8.0f} {peak:>9}")
        if status != 0 or not out.endswith(ANSWER + PAUSE):
            faults.append(f"{megabytes} MB: status {status}, stdout ends {out[-80:]!r}")
    if peaks[100] - peaks[1] > MEMORY_GROWTH:
        faults.append(f"peak memory grew from {peaks[1]} KiB to {peaks[100]} KiB")
    print("\n".join(faults))
    print(f"{3 - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
