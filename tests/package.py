#!/usr/bin/env python3
"""A package as a student and a distribution get it: made by cpack,
unpacked into a scratch folder as the student would unpack it (a .deb with
dpkg-deb -x, not installed), looked through, and one program run from there
with its first dialogue case.

    package.py --generator TXZ|DEB|ZIP --config CPackConfig.cmake [--cpack CPACK]
               [--third-party] [--run-also CMD] [--lintian LINTIAN]
               [--shlibdeps DPKG_SHLIBDEPS] [platform options]
               CASES -- [EMULATOR...]

The program is the one whose CASES are given. EMULATOR runs it where the
package is for another system (wine, qemu; for a .deb, qemu with the
target's own loader and libraries); --run-also runs it once more another
way (another processor to emulate). With --conferir, the package's
conferir checks the package's program as a solution of its own exercise,
where it can start it (--conferir-runs: natively, or under Wine, not
under qemu), and finds every case right. The package must hold:
  - every program of the list (--programs) in bin/, and conferir with
    --conferir, and LEIAME.txt;
  - an archive: LEIAME.txt and LICENSE.txt at its top, next to bin/, and
    THIRD-PARTY.txt where a library is linked in (--third-party); for
    Windows the texts with CR LF line ends, LEIAME.txt with a byte-order
    mark;
  - on Linux, each program's (and conferir's) manual page in English and
    Portuguese;
  - a .deb: Debian's copyright and changelog, and a Depends on the C
    library the programs ask for (as dpkg-shlibdeps says, where it is
    given: a native build; else the newest glibc version the programs
    ask for, read off them with --objdump),
    and nothing lintian warns of (--lintian), nor any lack of Debian's
    default hardening even at lintian's pedantic and informational levels,
    and each hardening flag it was built with in its programs
    (--hardening);
  - plain modes, whoever made it: folders and programs 0755, everything
    else 0644, so that every user may read what it holds;
  - in an archive for Linux, programs linked statically;
  - a LEIAME.txt in the words of its own system (no .exe in a Linux one,
    no ./bin, man or .deb in a Windows one, no unpacking in a .deb), that
    keeps to 76 columns and says first that decimals take a point;
and weigh less than 600 KB. Exits 77 (skipped) when the tool to unpack a
.deb is missing.
"""

import argparse
import glob
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

import harness

SUFFIX = {"TXZ": ".tar.xz", "DEB": ".deb", "ZIP": ".zip"}
MOST_BYTES = 600 * 1024


def unpack(package, generator, into):
    if generator == "TXZ":
        with tarfile.open(package) as archive:
            archive.extractall(into)
    elif generator == "ZIP":
        with zipfile.ZipFile(package) as archive:
            archive.extractall(into)
    else:
        subprocess.run(["dpkg-deb", "-x", package, into], check=True)


def deb_field(package, field):
    return subprocess.run(["dpkg-deb", "-f", package, field], capture_output=True, text=True,
                          check=True).stdout.strip()


def contents_faults(generator, top, windows, third_party, programs):
    """What the unpacked package lacks; top is where bin/ is."""
    faults = []
    exe = ".exe" if windows else ""
    for name in programs:
        if not os.path.isfile(os.path.join(top, "bin", name + exe)):
            faults.append(f"no bin/{name}{exe}")
    docs = os.path.join(top, "share", "doc", "exercicios") if generator == "DEB" else top
    texts = ["LEIAME.txt"] + (["copyright", "changelog.gz"] if generator == "DEB"
                              else ["LICENSE.txt"] + (["THIRD-PARTY.txt"] if third_party else []))
    for text in texts:
        if not os.path.isfile(os.path.join(docs, text)):
            faults.append(f"no {os.path.relpath(os.path.join(docs, text), top)}")
    if not windows:
        for name in programs:
            for folder in ("man1", "pt_BR/man1"):
                page = os.path.join(top, "share", "man", folder, name + ".1.gz")
                if not os.path.isfile(page):
                    faults.append(f"no manual page share/man/{folder}/{name}.1.gz")
                elif f".TH {name.upper()} 1" not in gzip.open(page).read().decode("ascii"):
                    faults.append(f"share/man/{folder}/{name}.1.gz is no manual page of {name}")
    leiame = os.path.join(docs, "LEIAME.txt")
    if os.path.isfile(leiame):
        text = open(leiame, "rb").read()
        if "Exercícios de lógica".encode() not in text:
            faults.append("LEIAME.txt is not the UTF-8 text with its accents")
        if windows and (not text.startswith(b"\xef\xbb\xbf") or b"\n" in text.replace(b"\r\n", b"")):
            faults.append("LEIAME.txt for Windows lacks the byte-order mark or CR LF line ends")
        faults += leiame_faults(" ".join(text.decode("utf-8-sig").split()), generator, windows,
                                os.path.isfile(os.path.join(docs, "THIRD-PARTY.txt")),
                                "conferir" in programs)
        faults += leiame_line_faults(text.decode("utf-8-sig").splitlines())
    if generator == "TXZ":
        faults += [f"bin/{name} is not linked statically: an archive's programs need nothing "
                   f"installed" for name in programs
                   if os.path.isfile(os.path.join(top, "bin", name)) and not static_elf(
                       os.path.join(top, "bin", name))]
    return faults


def static_elf(path):
    """Whether an ELF program is linked statically: it asks for no
    interpreter (PT_INTERP), the dynamic loader."""
    with open(path, "rb") as f:
        header = f.read(64)
        if header[:4] != b"\x7fELF":
            return False
        wide, order = header[4] == 2, "little" if header[5] == 1 else "big"
        number = lambda at, size: int.from_bytes(header[at:at + size], order)
        table, entry, count = ((number(32, 8), number(54, 2), number(56, 2)) if wide
                               else (number(28, 4), number(42, 2), number(44, 2)))
        f.seek(table)
        headers = f.read(entry * count)
    return all(int.from_bytes(headers[i * entry:i * entry + 4], order) != 3 for i in range(count))


# What a LEIAME.txt of one system must not say: the words of the other
# system, and in the .deb (installed, not unpacked) those of an archive.
OTHER_SYSTEMS_WORDS = {
    "windows": [r"\.exe\b", r"\bWindows\b", r"Prompt de Comando", r"Command Prompt"],
    "linux": [r"\./bin\b", r"\bman\b", r"\.deb\b", r"\.tar\.xz\b", r"\bLinux\b", r"\bterminal\b"],
    "archive": [r"descompact", r"\bunpack"],
}


def leiame_line_faults(lines):
    """A LEIAME.txt keeps to 76 columns, and says first, in each language,
    that numbers with decimals take a point and not a comma."""
    faults = [f"LEIAME.txt line {number} is {len(line)} characters: {line!r}"
              for number, line in enumerate(lines, 1) if len(line) > 76]
    english = next((i for i, line in enumerate(lines) if line.startswith("Logic exercises")), None)
    for start, words in ((0, "usam ponto, não vírgula: 1500.50"),
                         (english, "full stop, not a comma: 1500.50")):
        first = " ".join(lines[start:start + 6]) if start is not None else ""
        if words not in " ".join(first.split()):
            faults.append(f"LEIAME.txt does not say first that {words!r}")
    return faults


# How conferir is typed where a LEIAME.txt leaves its reader: in the
# unpacked folder, or anywhere once installed.
CONFERIR_TYPED = {"TXZ": "./bin/conferir gradeavg", "ZIP": "bin\\conferir gradeavg",
                  "DEB": " conferir gradeavg"}


def leiame_faults(text, generator, windows, third_party, conferir):
    """What LEIAME.txt says that is not so of the package it is in."""
    faults = []
    if conferir and CONFERIR_TYPED[generator] not in text:
        faults.append(f"LEIAME.txt does not say to check a solution with "
                      f"{CONFERIR_TYPED[generator].strip()!r}")
    others = ["linux" if windows else "windows"] + (["archive"] if generator == "DEB" else [])
    for pattern in (p for kind in others for p in OTHER_SYSTEMS_WORDS[kind]):
        if found := re.search(pattern, text):
            faults.append(f"LEIAME.txt says {found.group(0)!r}, which is not of this package's system")
    if "THIRD-PARTY.txt" in text and not third_party:
        faults.append("LEIAME.txt names THIRD-PARTY.txt, which the package does not hold")
    if windows and 'mostra "Pressione qualquer tecla para continuar . . ."' in text:
        faults.append("LEIAME.txt gives the pause of Linux as what Windows shows")
    if generator == "TXZ" and "man -l share/man/pt_BR/man1/" not in text:
        faults.append("LEIAME.txt does not say how to read a manual page from the archive")
    return faults


# How many programs there are, as the texts write it: the words up to
# twenty (beyond, the figure), here apart from the build's own list.
NUMBER_WORDS = {
    "pt": "um dois três quatro cinco seis sete oito nove dez onze doze treze catorze quinze "
          "dezesseis dezessete dezoito dezenove vinte".split(),
    "en": "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
          "fifteen sixteen seventeen eighteen nineteen twenty".split(),
}


def how_many(count, language):
    return NUMBER_WORDS[language][count - 1] if count <= 20 else str(count)


def texts_faults(package, generator, top, programs):
    """What the texts made from the list of programs say of it: how many
    there are, in LEIAME.txt and the manual pages; in a .deb's description
    each program on a line of its own in the list's order, shown as it
    stands (two spaces: a line a package manager shows verbatim), every
    line after the first indented, as a control file's must be; its
    changelog naming every program."""
    faults = []
    count = len(programs)
    docs = os.path.join(top, "share", "doc", "exercicios") if generator == "DEB" else top
    leiame = os.path.join(docs, "LEIAME.txt")
    if os.path.isfile(leiame):
        text = " ".join(open(leiame, encoding="utf-8-sig").read().split())
        for said in (f"Exercícios de lógica: {how_many(count, 'pt')} pequenos programas",
                     f"Logic exercises: {how_many(count, 'en')} small console programs"):
            if said not in text:
                faults.append(f"LEIAME.txt does not say {said!r}")
    for folder, said in (("man1", f"one of the {how_many(count, 'en')} exercises"),
                         ("pt_BR/man1", f"dos {how_many(count, 'pt')} programas")):
        page = os.path.join(top, "share", "man", folder, "conferir.1.gz" if folder == "man1"
                            else programs[0] + ".1.gz")
        if os.path.isfile(page) and said not in " ".join(gzip.open(page).read().decode().split()):
            faults.append(f"share/man/{folder}/{os.path.basename(page)} does not say {said!r}")
    if generator != "DEB":
        return faults
    description = deb_field(package, "Description").rstrip("\n").split("\n")
    Count = how_many(count, "en").capitalize()
    if not description[0].startswith(Count + " "):
        faults.append(f"the description's summary does not begin with {Count!r}: {description[0]!r}")
    faults += [f"the description's line {number} is not indented: {line!r}"
               for number, line in enumerate(description[1:], 2) if not line.startswith(" ")]
    listed = [m[1] for line in description if (m := re.match(r"  - (\w+): \S", line))]
    if listed != programs:
        faults.append(f"the description lists {listed}, not each of {programs} on a line of its own")
    changelog = " ".join(gzip.open(os.path.join(docs, "changelog.gz")).read().decode().split())
    named = ", ".join(programs[:-1]) + " and " + programs[-1]
    if f"{Count} console programs in Portuguese: {named};" not in changelog:
        faults.append(f"the changelog does not name the {count} programs as {named!r}: {changelog!r}")
    return faults


def conferir_faults(emulator, top, program, windows):
    """The package's conferir, given the package's program as a student's
    solution of its own exercise, from the folder above bin/ (so that it
    must find its exercise's program beside itself, not where it is run):
    every case right, and status 0."""
    conferir = os.path.join(top, "bin", "conferir" + (".exe" if windows else ""))
    solution = "bin\\" + program + ".exe" if windows else "bin/" + program
    command = emulator + [conferir, "--casos", "5", program, solution]
    print(f"running {shlex.join(command)} from bin/..")
    said = subprocess.run(command, cwd=top, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=harness.hang(bool(emulator)))
    out = said.stdout.decode("utf-8", errors="replace").replace("\r\n", "\n")
    summary = re.search(r"^(\d+) de (\d+) casos certos$", out, re.MULTILINE)
    if said.returncode != 0 or not summary or summary.group(1) != summary.group(2):
        return [f"conferir {program} {solution} from the package: status {said.returncode}, "
                f"it wrote {out[-800:]!r}, {said.stderr.decode(errors='replace')[-400:]!r}"]
    print(f"conferir from the package: {summary.group(0)}")
    return []


def dumped(objdump, option, program):
    """What objdump says of a program: -T its dynamic symbols, -p its headers."""
    return subprocess.run([objdump, option, program], capture_output=True, text=True,
                          check=True).stdout


def newest_glibc(programs, objdump):
    """The newest glibc symbol version the programs ask for, as (2, 34)."""
    versions = set()
    for program in programs:
        dump = dumped(objdump, "-T", program)
        versions |= {tuple(int(n) for n in v.split(".")) for v in re.findall(r"GLIBC_(\d+(?:\.\d+)+)", dump)}
    return max(versions) if versions else None


def depends_faults(package, programs, shlibdeps, objdump):
    """The Depends of a .deb: what dpkg-shlibdeps says of its programs where
    it is given (a native build), else libc6 of the newest glibc version
    the programs ask for, read off them."""
    depends = deb_field(package, "Depends")
    if not shlibdeps:
        newest = newest_glibc(programs, objdump) if objdump else None
        wanted = f"libc6 (>= {'.'.join(map(str, newest))})" if newest else None
        print(f"Depends: {depends}; the programs ask for {wanted}")
        if wanted and depends == wanted:
            return []
        return [f"Depends: {depends!r}, but the programs ask for {wanted!r}"]
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "debian"))
        with open(os.path.join(work, "debian", "control"), "w") as f:
            f.write("Source: exercicios\n\nPackage: exercicios\nArchitecture: any\n")
        said = subprocess.run([shlibdeps, "-O"] + programs, cwd=work, capture_output=True,
                              text=True)
    wanted = said.stdout.strip().removeprefix("shlibs:Depends=")
    print(f"Depends: {depends}; dpkg-shlibdeps says {wanted}")
    if said.returncode == 0 and wanted == depends and depends:
        return []
    return [f"Depends: {depends!r}, but dpkg-shlibdeps says {said.stdout!r} {said.stderr!r}"]


def glibc_faults(depends, at_most):
    """A .deb needs no newer glibc than its words say: a build on a newer
    Debian must not raise it (glibc 2.38's C23 names of strtol and scanf)."""
    found = re.search(r"\blibc6 \(>= ([\d.]+)\)", depends)
    if not found:
        return [f"Depends: {depends!r} names no libc6 version"]
    version = lambda text: tuple(int(n) for n in text.split("."))
    if version(found[1]) > version(at_most):
        return [f"the .deb needs glibc {found[1]}, but its words say {at_most} (Debian 12 has 2.36): "
                "a function of a newer glibc is used"]
    return []


def debian_hardening(target):
    """The flags of Debian's default hardening for the target (native, or a
    cross toolchain's triple), as dpkg-buildflags gives them."""
    command = ["env", "DEB_BUILD_MAINT_OPTIONS=", "dpkg-buildflags", "--get"]
    if target != "native":
        command = ["dpkg-architecture", f"-t{target}", "-c"] + command
    flags = []
    for kind in ("CPPFLAGS", "CXXFLAGS", "LDFLAGS"):
        given = subprocess.run(command + [kind], capture_output=True, text=True, check=True).stdout
        flags += [f for f in given.split() if re.match(
            r"-(fstack-protector|D_FORTIFY_SOURCE|Wl,-z,(relro|now))", f) and f not in flags]
    return flags


def hardening_faults(programs, flags, objdump):
    """What of the hardening flags the programs were built with is not in
    them, as their own bytes say (as Debian's hardening-check reads them):
    the stack protector calls __stack_chk_fail, fortified calls are the C
    library's __*_chk functions, relro is a GNU_RELRO segment, bind-now a
    BIND_NOW flag (FLAGS) or NOW (FLAGS_1), which a program must not have
    where the flags do not ask for it; and every program is
    position-independent (PIE, the compilers' default). The format checks are the compiler's own, at
    build time, and leave nothing to look for."""
    faults = []
    for program in programs:
        name = os.path.basename(program)
        symbols = dumped(objdump, "-T", program)
        headers = dumped(objdump, "-p", program)
        # The name ends each line of an undefined symbol; between it and the
        # size come its version, and on POWER its local entry point (0x60).
        called = {line.split()[-1] for line in symbols.splitlines() if "*UND*" in line}
        wanted = {"PIE": dynamic_flag(headers, "FLAGS_1", "PIE", 0x08000000)}
        for flag in flags:
            if flag.startswith("-fstack-protector"):
                wanted[flag] = "__stack_chk_fail" in called
            elif flag.startswith("-D_FORTIFY_SOURCE"):
                wanted[flag] = any(re.fullmatch(r"__\w+_chk", s) for s in called)
            elif flag == "-Wl,-z,relro":
                wanted[flag] = "RELRO" in headers
        bind_now = (dynamic_flag(headers, "FLAGS", "BIND_NOW", 0x8)
                    or dynamic_flag(headers, "FLAGS_1", "NOW", 0x1))
        if "-Wl,-z,now" in flags:
            wanted["-Wl,-z,now"] = bind_now
        elif bind_now:
            # Debian's default hardening has no bind-now, which looks up
            # every imported function at start: the start-up cost of a run.
            faults.append(f"bin/{name} is bound now (BIND_NOW or NOW), which Debian's default "
                          f"hardening is not")
        faults += [f"bin/{name} shows no sign of {flag}" for flag, there in wanted.items() if not there]
    return faults


def dynamic_flag(headers, entry, name, bit):
    """Whether the dynamic section's entry (FLAGS, FLAGS_1) has the flag,
    which objdump -p writes by name or, in the entry's number, as a bit."""
    found = re.search(rf"^\s*{entry}\s+(.*)$", headers, re.MULTILINE)
    if not found:
        return False
    value = found.group(1).strip()
    return bool(int(value, 16) & bit) if re.fullmatch(r"0x[0-9a-fA-F]+", value) else name in value.split()


def mode_faults(package, generator, unpacked):
    """Modes that are not plain: a folder or program not 0755, another file
    not 0644. A .deb's members are read from the package itself, as dpkg
    installs them; an archive's as unpacking gives them."""
    if generator == "DEB":
        listing = subprocess.run(["dpkg-deb", "-c", package], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        members = [(line.split()[0], line.split()[-1]) for line in listing if line.strip()]
    elif generator == "TXZ":
        with tarfile.open(package) as archive:
            members = [(archive_mode(m), m.name) for m in archive.getmembers()]
    else:
        with zipfile.ZipFile(package) as archive:
            members = [(oct((m.external_attr >> 16) & 0o7777), m.filename) for m in archive.infolist()]
        return [f"{name}: mode {mode}" for mode, name in members
                if mode not in ("0o755", "0o644")]
    faults = []
    for mode, name in members:
        plain = {"d": "drwxr-xr-x", "-": ("-rwxr-xr-x" if mode[3] == "x" else "-rw-r--r--")}
        if mode[0] in plain and mode != plain[mode[0]]:
            faults.append(f"{name}: mode {mode}, wanted {plain[mode[0]]}")
    return faults


def archive_mode(member):
    kind = "d" if member.isdir() else "-" if member.isfile() else "?"
    bits = "".join(c if member.mode & (1 << (8 - i)) else "-" for i, c in enumerate("rwxrwxrwx"))
    return kind + bits


def download_faults(made, downloads, preset, suffix):
    """The file made is the one the files to download name for this preset
    and kind of package, where they name one; none is named for a preset
    whose packages are not downloaded (sanitize, the processors made for
    the tests alone)."""
    wanted = [d["file"] for d in harness.downloads(downloads)
              if d["preset"] == preset and d["file"].endswith(suffix)]
    if not wanted:
        print(f"the preset {preset} makes no file to download of this kind")
        return []
    if wanted != [made]:
        return [f"the preset {preset} made {made}; the files to download name {wanted} for it"]
    print(f"{made} is the file to download machines.cmake names for {preset}")
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generator", choices=sorted(SUFFIX), required=True)
    parser.add_argument("--config", required=True, help="the build's CPackConfig.cmake")
    parser.add_argument("--cpack", default="cpack", help="the cpack program")
    parser.add_argument("--third-party", action="store_true",
                        help="a library is linked in: the package must name its license")
    parser.add_argument("--run-also", help="another command to run the program with")
    parser.add_argument("--lintian", help="lintian, to check the .deb with: no error, no warning")
    parser.add_argument("--shlibdeps", help="dpkg-shlibdeps, to say what the .deb must depend on")
    parser.add_argument("--glibc-at-most", metavar="VERSION",
                        help="the newest glibc a .deb may depend on, as its words say (2.34)")
    parser.add_argument("--hardening", metavar="TRIPLE", help="the .deb's programs are built with "
                        "Debian's default hardening for the target (native, or the cross toolchain's "
                        "triple): each flag of it that dpkg-buildflags gives is looked for in the "
                        "programs, and lintian must find none of it missing")
    parser.add_argument("--objdump", help="the target's objdump, to read the programs: the glibc "
                        "versions they ask for where there is no dpkg-shlibdeps for them, and "
                        "their hardening")
    parser.add_argument("--programs", required=True, help="programs.json, the list of programs")
    parser.add_argument("--downloads", help="downloads.json, the files to download: what the "
                        "preset makes must be the one it is named there for, by its exact name")
    parser.add_argument("--preset", help="the preset this build is of")
    parser.add_argument("--conferir", action="store_true", help="the package holds conferir too")
    parser.add_argument("--conferir-runs", action="store_true", help="conferir, run as the "
                        "program is, can start the program itself")
    parser.add_argument("cases")
    parser.add_argument("emulator", nargs="*")
    harness.Platform.add_options(parser)
    options = parser.parse_args()
    if options.generator == "DEB" and not shutil.which("dpkg-deb"):
        print("skipped: dpkg-deb, which unpacks a .deb, is not installed (Debian's dpkg)")
        return harness.SKIPPED
    platform = harness.Platform(options)
    programs = harness.program_names(options.programs)
    commands = programs + (["conferir"] if options.conferir else [])
    program = os.path.splitext(os.path.basename(options.cases))[0]
    prompts, cases = harness.parse(options.cases)
    windows = options.crlf

    with tempfile.TemporaryDirectory() as scratch:
        made = subprocess.run([options.cpack, "--config", options.config, "-G", options.generator,
                               "-B", os.path.join(scratch, "made")], capture_output=True, text=True)
        packages = glob.glob(os.path.join(scratch, "made", "*" + SUFFIX[options.generator]))
        if made.returncode != 0 or len(packages) != 1:
            print(made.stdout, made.stderr)
            print(f"cpack made {packages}")
            return 1
        package = packages[0]
        size = os.path.getsize(package)
        print(f"made {os.path.basename(package)}, {size} bytes")
        faults = [] if size < MOST_BYTES else [f"{size} bytes, more than {MOST_BYTES}"]
        if options.downloads and options.preset:
            faults += download_faults(os.path.basename(package), options.downloads, options.preset,
                                      SUFFIX[options.generator])
        unpacked = os.path.join(scratch, "unpacked")
        unpack(package, options.generator, unpacked)
        bins = glob.glob(os.path.join(unpacked, "**", "bin"), recursive=True)
        if len(bins) != 1:
            print(f"the package holds {bins}, wanted one bin/")
            return 1
        top = os.path.dirname(bins[0])
        print(f"bin/ is at {os.path.relpath(bins[0], unpacked)}")
        faults += contents_faults(options.generator, top, windows, options.third_party, commands)
        faults += texts_faults(package, options.generator, top, programs)
        faults += mode_faults(package, options.generator, unpacked)
        if options.generator == "DEB":
            files = [os.path.join(top, "bin", p) for p in commands]
            faults += depends_faults(package, files, options.shlibdeps,
                                     None if options.shlibdeps else options.objdump)
            if options.glibc_at_most:
                faults += glibc_faults(deb_field(package, "Depends"), options.glibc_at_most)
            if options.hardening:
                flags = debian_hardening(options.hardening)
                print(f"Debian's default hardening: {' '.join(flags)}")
                faults += hardening_faults(files, flags, options.objdump)
        if options.lintian:
            said = subprocess.run([options.lintian, "--fail-on", "error,warning", "--pedantic",
                                   "--display-info", package], capture_output=True, text=True)
            print(f"lintian: {said.stdout.strip() or 'nothing to say'}")
            if said.returncode != 0:
                faults.append(f"lintian: {said.stdout}{said.stderr}")
            # Bind-now is not of Debian's default hardening: its informational
            # tag is expected.
            if options.hardening:
                faults += [f"lintian: {line}" for line in said.stdout.splitlines()
                           if ": hardening-" in line and "hardening-no-bindnow" not in line]
        found = os.path.join(top, "bin", program + (".exe" if windows else ""))
        runs = [options.emulator] + ([shlex.split(options.run_also)] if options.run_also else [])
        for run in runs:
            if os.path.isfile(found):
                print(f"running {shlex.join(run + [os.path.relpath(found, unpacked)])}")
                faults += harness.check_case(cases[0], prompts, run + [found], platform)
        if options.conferir_runs:
            faults += conferir_faults(options.emulator, top, program, windows)
    print("\n".join(faults))
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
