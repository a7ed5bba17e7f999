#!/usr/bin/env python3
"""What the README and docs/ name exists: every file of the source tree
they name, every preset, every test, every program and every file to
download, and every file the source's comments name; the README's "Which file to take" names every file to download
there is, no more, no fewer; and each of those files is made by a package
preset that CMakePresets.json has, as every package preset's files are
files to download.

    docs_names.py --source TOP --programs programs.json --downloads downloads.json

A name counts where it stands in backticks, or as a link's target. A
word in capitals stands for any value (NAME, PREFIX, SEED) and is taken
as such: `dialogue.NAME` names no test, `dialogue.weekday` does. A path
in a build folder or an installed system is no file of the source tree.
"""

import argparse
import glob
import json
import os
import re
import subprocess
import sys

import harness

CODE = re.compile(r"`([^`\n]+)`")
LINK = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")
PRESET_WORD = re.compile(r"--preset[= ]([\w-]+)|tests/install-needs((?: [a-z][\w-]*)+)")
# What a test's name begins with: the kinds of tests there are.
TEST_NAME = re.compile(r"^(dialogue|live|robustness|model|surroundings|locale|big_input|calendar"
                       r"|frame|reading|arithmetic|extended|fuzz|linkage|pause|harness|package"
                       r"|manual|web|bench|docs|conferir|wine|presets)\.[\w.-]+$")
DOWNLOAD = re.compile(r"^exercicios[-_][\w.-]+\.(?:zip|tar\.xz|deb)$")
# The first folders of the source tree, and the files that only a build or
# an install makes.
NOT_IN_THE_SOURCE = re.compile(r"^(?:build|share|bin|bin-dynamic|usr|/|~|\$|PREFIX|programs/|"
                               r"exercicios)|(?:^|/)(?:LEIAME|LICENSE|THIRD-PARTY)\.txt$|"
                               r"^(?:programs|downloads|site)\.json$|^(?:sources|steps)\.js$|^index\.html$|"
                               r"^sw\.js$|\.1(?:\.gz)?$|^crash-")
SOURCE_SUFFIX = re.compile(r"\.(?:py|cpp|h|c|md|cmake|txt|json|mjs|js|in|css|html|svg|"
                           r"webmanifest|dict)$")


def defined_tests(source, programs, real):
    """The tests tests/CMakeLists.txt defines, as patterns: a name with its
    variable part (the program, the package's kind, the arithmetic) as any
    of its values; a program's where the test is for every program, a
    real-valued program's within if(${program}_real). The helpers' own
    add_test(NAME ${name}) are no test."""
    text = open(os.path.join(source, "tests", "CMakeLists.txt"), encoding="utf-8").read()
    calls = re.finditer(r"add_(?:test\(NAME|script_test\(|compiled_test\(|web_test\(|skipped_test\()"
                        r"\s*([\w.${}-]+)", text)
    patterns = []
    for call in calls:
        name = call.group(1)
        before = text[:call.start()]
        within_real = before.rfind("if(${program}_real)") > before.rfind("endif()")
        values = {"program": sorted(real if within_real else programs), "kind": ["deb", "txz", "zip"],
                  "expected_arithmetic": ["x87", "software"]}
        parts = re.split(r"\$\{(\w+)\}", name)
        if parts[1::2] and not set(parts[1::2]) <= set(values):
            continue
        pattern = "".join(re.escape(part) if i % 2 == 0 else "(?:" + "|".join(values[part]) + ")"
                          for i, part in enumerate(parts))
        patterns.append(re.compile(f"^{pattern}$"))
    return patterns


def tracked(source, git="git"):
    """The files of the source tree: git's list where it is a checkout and
    git is installed, else every file under it (a downloaded archive) but
    in the build trees made there (a folder that holds a CMakeCache.txt)
    and git's own folder."""
    try:
        done = subprocess.run([git, "-C", source, "ls-files"], capture_output=True, text=True)
    except OSError:
        done = None  # no git here, or one that cannot be run (a folder of PATH not ours to read)
    if done is not None and done.returncode == 0 and done.stdout:
        return set(done.stdout.split())
    files = set()
    for folder, folders, names in os.walk(source):
        if "CMakeCache.txt" in names:
            folders.clear()  # a build tree
            continue
        folders[:] = [f for f in folders if f != ".git"]
        files.update(os.path.relpath(os.path.join(folder, n), source) for n in names + folders)
    return files


def placeholder(word):
    return re.search(r"\b[A-Z][A-Z_]{2,}\b", word) is not None


def faults_of(path, source, files, presets, tests, programs, downloads):
    text = open(path, encoding="utf-8").read()
    where = os.path.relpath(path, source)
    faults = []
    basenames = {os.path.basename(f) for f in files}
    for target in LINK.findall(text):
        if re.match(r"^[a-z]+:", target):
            continue
        resolved = os.path.normpath(os.path.join(os.path.dirname(where), target))
        if resolved not in files:
            faults.append(f"{where}: a link to {target}, which is not in the source tree")
    for one, several in PRESET_WORD.findall(text):
        for word in (one + several).split():
            if word not in presets and not placeholder(word):
                faults.append(f"{where}: a preset {word}, which CMakePresets.json does not have")
    tops = {f.split("/")[0] for f in files}
    for code in CODE.findall(text):
        for word in code.split():
            word = word.lstrip("('\"").rstrip(".,;:)'\"")
            if not word or placeholder(word) or re.match(r"^\.\w+$", word):
                continue
            if m := re.match(r"^(?:build/[\w-]+/)?bin/([a-z]+)(?:\.exe|\.wasm)?$", word):
                if m.group(1) not in programs:
                    faults.append(f"{where}: a program {m.group(1)}, which programs.cmake does not list")
            elif DOWNLOAD.match(word):
                if word not in downloads:
                    faults.append(f"{where}: a file to download {word}, which machines.cmake does not have")
            elif NOT_IN_THE_SOURCE.search(word) or "://" in word or "*" in word:
                continue
            elif "/" in word and word.split("/")[0] in tops:
                if word.rstrip("/") not in files and not any(f.startswith(word.rstrip("/") + "/") for f in files):
                    faults.append(f"{where}: a file {word}, which is not in the source tree")
            elif SOURCE_SUFFIX.search(word) and re.match(r"^[\w.-]+$", word):
                if word not in basenames:
                    faults.append(f"{where}: a file {word}, which is not in the source tree")
            elif TEST_NAME.match(word):
                if not any(t.match(word) for t in tests):
                    faults.append(f"{where}: a test {word}, which tests/CMakeLists.txt does not define")
    return faults


# The source files whose comments are read, and the kind of comment each
# has; the names of files a comment may name.
COMMENTED = {".cpp": "//", ".h": "//", ".c": "//", ".js": "//", ".mjs": "//", ".py": "#",
             ".cmake": "#", "CMakeLists.txt": "#"}
FILE_WORD = re.compile(r"(?<![\w./-])([\w./-]*\w\.(?:cpp|h|c|mjs|js|py|cmake|css|html))(?![\w/-])")


# Names that look like a file's and are not this tree's: a program's, and
# the C library's and compiler's headers.
NOT_A_FILE = {"Node.js"}
C_HEADERS = set("assert ctype errno fenv float inttypes limits locale math setjmp signal stdarg "
                "stdbool stddef stdint stdio stdlib string time wchar wctype unistd termios fcntl "
                "poll conio windows".split())


def comment_faults(source, files):
    """Every file a comment of the source names exists: a path as it
    stands (from the top, or from the commenting file's folder), a bare
    name as the name of some file, or of one the build makes (named in
    the code of a CMake file, or of a script of the build's, .mjs)."""
    basenames = {os.path.basename(f) for f in files}
    built = ""
    for path in files:
        mark = "#" if path.endswith((".cmake", "CMakeLists.txt")) else "//" if path.endswith(".mjs") else None
        if mark and os.path.isfile(os.path.join(source, path)):
            with open(os.path.join(source, path), encoding="utf-8") as f:
                built += "\n".join(line.split(mark)[0] for line in f)
    faults = []
    for path in sorted(files):
        kind = next((k for k in COMMENTED if path.endswith(k)), None)
        if kind is None or not os.path.isfile(os.path.join(source, path)):
            continue
        mark = COMMENTED[kind]
        with open(os.path.join(source, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        for number, line in enumerate(lines, 1):
            at = line.find(mark + " ") if mark == "//" else line.find("# ")
            if at < 0 or (mark == "//" and "://" in line[max(0, at - 6):at + 2]):
                continue
            for word in FILE_WORD.findall(line[at:]):
                word = word.lstrip("./")
                if (placeholder(word) or NOT_IN_THE_SOURCE.search(word) or word in NOT_A_FILE
                        or word.removesuffix(".h") in C_HEADERS or re.search(rf"\b{re.escape(word)}\b", built)):
                    continue
                if "/" in word:
                    here = os.path.normpath(os.path.join(os.path.dirname(path), word))
                    if word in files or here in files or any(f.endswith("/" + word) for f in files):
                        continue
                elif word in basenames:
                    continue
                faults.append(f"{path}:{number}: a comment names {word}, which is not in the source tree")
    return faults


SUFFIX = {"TXZ": ".tar.xz", "DEB": ".deb", "ZIP": ".zip"}


def package_preset_faults(presets_file, downloads):
    """Each file to download is made by the package preset machines.cmake
    names for it, with the generator its suffix says, and every package
    preset's generator makes one (the package tests check the name each
    makes)."""
    made = {(p["name"], SUFFIX[g]) for p in presets_file.get("packagePresets", [])
            for g in p.get("generators", [])}
    faults = []
    for d in downloads:
        suffix = next(x for x in SUFFIX.values() if d["file"].endswith(x))
        if (d["preset"], suffix) not in made:
            faults.append(f"machines.cmake: {d['file']} is made by the preset {d['preset']}, which "
                          f"CMakePresets.json has make no {suffix}")
    for preset, suffix in sorted(made - {(d["preset"], next(x for x in SUFFIX.values()
                                                              if d["file"].endswith(x))) for d in downloads}):
        faults.append(f"CMakePresets.json: the package preset {preset} makes a {suffix} that "
                      f"machines.cmake has no file to download for")
    return faults


def which_file_faults(readme, downloads, rows):
    """The README's "Which file to take": every file to download, each once,
    and the glibc a file needs as its download's words say it
    (packaging/machines.cmake)."""
    text = open(readme, encoding="utf-8").read()
    found = re.search(r"^## Which file to take\n(.*?)(?=^## )", text, re.MULTILINE | re.DOTALL)
    if not found:
        return ["README.md has no section \"Which file to take\""]
    named = [w for w in re.findall(r"`([^`]+)`", found.group(1)) if DOWNLOAD.match(w)]
    faults = [f"README.md's \"Which file to take\" names {w} twice" for w in set(named) if named.count(w) > 1]
    faults += [f"README.md's \"Which file to take\" lacks {w}" for w in sorted(set(downloads) - set(named))]
    said = {v for row in rows for v in re.findall(r"glibc (\d+\.\d+)", row["pt"] + row["en"])}
    faults += [f"README.md's \"Which file to take\" says glibc {v}; the downloads say {sorted(said)}"
               for v in sorted(set(re.findall(r"glibc (\d+\.\d+)", found.group(1))) - said)]
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("--downloads", required=True)
    parser.add_argument("--git", default="git", help="the git to list the tracked files with")
    harness.Platform.add_options(parser)  # taken, and of no matter here
    options = parser.parse_args()
    source = os.path.abspath(options.source)
    files = tracked(source, options.git)
    with open(os.path.join(source, "CMakePresets.json"), encoding="utf-8") as f:
        presets_file = json.load(f)
    presets = {p["name"] for kind in ("configurePresets", "buildPresets", "testPresets",
                                      "packagePresets", "workflowPresets")
               for p in presets_file.get(kind, []) if not p.get("hidden")}
    programs = set(harness.program_names(options.programs))
    real = {p["name"] for p in harness.programs(options.programs) if p["real"]}
    tests = defined_tests(source, programs, real)
    rows = harness.downloads(options.downloads)
    downloads = {d["file"] for d in rows}
    pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    faults = []
    for page in pages:
        faults += faults_of(page, source, files, presets, tests, programs, downloads)
    faults += comment_faults(source, files)
    faults += which_file_faults(os.path.join(source, "README.md"), downloads, rows)
    faults += package_preset_faults(presets_file, rows)
    print("\n".join(faults))
    print(f"{len(pages)} pages read, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
