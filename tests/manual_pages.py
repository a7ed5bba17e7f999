#!/usr/bin/env python3
"""Each manual page renders without a warning, as man -l shows it: groff
with every warning on (or mandoc's lint where there is no groff); each is
in its language: a page in a pt_BR folder has its section headings in
Portuguese, every other one in English; and at every terminal width from
40 to 120 columns it renders without a warning, no word is broken at a
line's end, every program's name is whole, the pause's words are shown as
the program writes them, and the exit status says what the interrupt key
gives. The page's text is read as a person sees it, whatever the groff:
its bold and underline (overstrikes, or the escape sequences of groff
1.23) left out.

    manual_pages.py -- PAGE.1.gz...

Exits 77 (skipped) where neither groff nor mandoc is installed.
"""

import concurrent.futures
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


WIDTHS = range(40, 121)


def shown(render, page, width=None):
    """The page's text as a terminal shows it, width columns wide: without
    its bold and underline, as overstrikes (groff before 1.23, mandoc) or
    as escape sequences (groff 1.23)."""
    command = render + ([f"-rLL={width}n"] if width else [])
    out = subprocess.run(command, input=gzip.open(page).read(), capture_output=True).stdout
    text = out.decode("utf-8", errors="replace")
    return re.sub(r"\x1b\[[0-9;]*m", "", re.sub(r".\x08", "", text))


def language_faults(page, render):
    """The section headings the page shows, against its folder's language."""
    text = shown(render, page)
    headings = [line.strip() for line in text.splitlines() if re.match(r"^[^\s].*[^\s]$", line)
                and not re.search(r"\(1\)", line)]
    wanted = HEADINGS["pt" if "/pt_BR/" in page else "en"]
    if headings != wanted:
        return [f"{page}: the headings are {headings}, wanted {wanted}"]
    return []


def layout_faults(page, render, warnings, programs):
    """How the page reads at every width of a terminal: no warning, no word
    broken at a line's end (groff would break Portuguese by English rules,
    and a program's name in two), every program's name whole, the pause's
    words as the program writes them, and the exit status of the interrupt
    key said."""
    faults = []

    def at(width):
        said = subprocess.run(warnings + [f"-rLL={width}n"], input=gzip.open(page).read(),
                              capture_output=True)
        text = shown(render, page, width)
        return width, said, text

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        renders = list(pool.map(at, WIDTHS))
    for width, said, text in renders:
        if said.returncode != 0 or said.stderr:
            faults.append(f"{page} at {width} columns: {said.stderr.decode(errors='replace')}")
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
        os.environ["GROFF_NO_SGR"] = "1"  # groff 1.23: overstrikes, as before it
    elif shutil.which("mandoc"):
        command = ["mandoc", "-T", "lint", "-W", "warning"]
        render = ["mandoc", "-T", "utf8"]
    else:
        print("skipped: neither groff nor mandoc is installed (Debian's groff)")
        return harness.SKIPPED
    # The programs, each of which every page names whole.
    programs = sorted({os.path.basename(page).split(".")[0] for page in pages})
    faults = []
    failed = 0
    for page in pages:
        said = subprocess.run(command, input=gzip.open(page).read(), capture_output=True)
        these = []
        if said.returncode != 0 or said.stderr or (command[0] == "mandoc" and said.stdout):
            these.append(f"{page}: {(said.stderr + said.stdout).decode(errors='replace')}")
        these += language_faults(page, render)
        if render[0] == "groff":
            these += layout_faults(page, render, command, programs)
        faults += these
        failed += bool(these)
    print("\n".join(faults[:40]))
    print(f"{len(pages) - failed} passed, {failed} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
