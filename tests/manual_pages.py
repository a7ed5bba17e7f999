#!/usr/bin/env python3
"""Each manual page renders without a warning, as man -l shows it: groff
with every warning on (or mandoc's lint where there is no groff); each is
in its language: a page in a pt_BR folder has its section headings in
Portuguese, every other one in English; and at a terminal's widths no word
is broken at a line's end, the pause's words are shown as the program
writes them, and the exit status says what the interrupt key gives.

    manual_pages.py -- PAGE.1.gz...

Exits 77 (skipped) where neither groff nor mandoc is installed.
"""

import gzip
import os
import re
import shutil
import subprocess
import sys

import harness

HEADINGS = {
    "pt": ["NOME", "SINOPSE", "DESCRIÇÃO", "STATUS DE SAÍDA", "EXEMPLO", "VEJA TAMBÉM"],
    "en": ["NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLE", "SEE ALSO"],
}


def language_faults(page, render):
    """The section headings the page shows, against its folder's language."""
    shown = subprocess.run(render, input=gzip.open(page).read(), capture_output=True).stdout
    text = re.sub(r".\x08", "", shown.decode("utf-8", errors="replace"))  # bold, as overstrikes
    headings = [line.strip() for line in text.splitlines() if re.match(r"^[^\s].*[^\s]$", line)
                and not re.search(r"\(1\)", line)]
    wanted = HEADINGS["pt" if "/pt_BR/" in page else "en"]
    if headings != wanted:
        return [f"{page}: the headings are {headings}, wanted {wanted}"]
    return []


def layout_faults(page, render, programs):
    """How the page reads at a terminal's widths: no word broken at a line's
    end (groff would break Portuguese by English rules, and a program's
    name in two), the pause's words as the program writes them, and the
    exit status of the interrupt key said."""
    faults = []
    for width in (78, 64):
        shown = subprocess.run(render + [f"-rLL={width}n"], input=gzip.open(page).read(),
                               capture_output=True).stdout
        text = re.sub(r".\x08", "", shown.decode("utf-8", errors="replace"))
        lines = [line.rstrip() for line in text.splitlines()]
        broken = [line for line in lines if re.search(r"\w[\u2010-]$", line)]
        if broken:
            faults.append(f"{page} at {width} columns: a word broken at a line's end: {broken}")
        if not all(f"{name}(1)" in text or f"{name} -" in text for name in programs):
            faults.append(f"{page} at {width} columns: a program's name is not whole")
        if not any("continuar . . ." in line for line in lines) or re.search(r"\.\s{2,}\.", text):
            faults.append(f"{page} at {width} columns: the pause's words are broken or stretched")
    if not ("SIGINT" in text and "130" in text):
        faults.append(f"{page}: its exit status does not say that the interrupt key gives 130")
    return faults


def main():
    pages = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not pages:
        sys.exit("usage: manual_pages.py -- PAGE.1.gz...")
    if shutil.which("groff"):
        command = ["groff", "-ww", "-mandoc", "-Tutf8", "-z"]
        render = ["groff", "-mandoc", "-Tutf8"]
    elif shutil.which("mandoc"):
        command = ["mandoc", "-T", "lint", "-W", "warning"]
        render = ["mandoc", "-T", "utf8"]
    else:
        print("skipped: neither groff nor mandoc is installed (Debian's groff)")
        return harness.SKIPPED
    # The programs, each of which every page names whole.
    programs = sorted({os.path.basename(page).split(".")[0] for page in pages})
    faults = []
    for page in pages:
        said = subprocess.run(command, input=gzip.open(page).read(), capture_output=True)
        if said.returncode != 0 or said.stderr or (command[0] == "mandoc" and said.stdout):
            faults.append(f"{page}: {(said.stderr + said.stdout).decode(errors='replace')}")
        faults += language_faults(page, render)
        if render[0] == "groff":
            faults += layout_faults(page, render, programs)
    print("\n".join(faults))
    print(f"{len(pages) - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
