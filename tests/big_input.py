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
import threading
import time

import harness

SPACE = b" \t\n\r\v\f" * (1 << 16)  # 384 KiB of every kind of white space
MEMORY_GROWTH = 1024  # KiB the peak may grow by while the input grows 99 MB
ANSWER = b"Julho \n"
PAUSE = harness.PAUSE_TEXT.encode("ascii")


def peak_kib(pid):
    """The peak resident memory of process pid so far, from Linux's /proc.
    Python's getrusage cannot tell it: a child forked from Python starts
    with Python's own peak, tens of times the program's."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM in /proc/PID/status")


def run(command, megabytes):
    """Runs command with `megabytes` of white space and then "7" on its stdin;
    returns (status, stdout, seconds, peak KiB). The peak is taken when the
    program has read all the white space but what the pipe still holds, just
    before the number is sent, so it is the peak of reading that much."""
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    out, peak = [], []

    def feed():
        left = megabytes << 20
        while left > 0:
            chunk = SPACE[:left]
            proc.stdin.write(chunk)
            left -= len(chunk)
        proc.stdin.flush()
        peak.append(peak_kib(proc.pid))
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
    return proc.returncode, out[0], seconds, peak[0]


def main():
    if "--" not in sys.argv[1:2]:
        sys.exit("usage: big_input.py -- COMMAND...")
    command = sys.argv[2:]
    if not os.path.exists(f"/proc/{os.getpid()}/status"):
        print("skipped: the peak memory is read from /proc, which this system does not have")
        return harness.SKIPPED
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
    print(f"{4 - len(faults)} passed, {len(faults)} failed")  # three answers and the memory
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
