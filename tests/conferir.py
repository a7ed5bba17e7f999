"""conferir as a student and a teacher use it: the built conferir, beside
the exercises' programs, checking solutions written for these tests
(tests/solutions, built for the same target) through real pipes, and at a
real terminal where what is checked needs one (a solution that waits for a
key, Ctrl+C).

    conferir.py --weekday SOLUTION --netpay SOLUTION --gradeavg SOLUTION --programs programs.json
                [--script weekday.py]
                [--x87] [--windows] [--only TEST] [platform options]
                -- [EMULATOR...] CONFERIR

The weekday solution is one program whose first argument says which
solution it is (tests/solutions/weekday.c has the list); the netpay one
computes in the type its argument names; the gradeavg one in double. The
Python ones beside weekday.py run where --script is given. --x87: the target's long double is
the x87's, so that the netpay solution in long double is right. --windows:
the programs are Windows ones (under Wine), which take Windows paths.
--only runs the test methods whose names hold TEST, as when one is tried
many times under load."""

import argparse
import concurrent.futures
import fcntl
import io
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

OPTIONS = None
PLATFORM = None

SUMMARY = re.compile(r"^(\d+) de (\d+) casos certos(.*)$", re.MULTILINE)


def path_for_programs(path):
    """A path as the programs under test take it: on Windows, Wine's drive
    Z: that holds the whole file system."""
    path = os.path.abspath(path)
    return "Z:" + path.replace("/", "\\") if OPTIONS.windows else path


def weekday(mode, *rest):
    """The weekday solution that behaves as mode says."""
    return [path_for_programs(OPTIONS.weekday), mode, *rest]


def netpay(kind):
    return [path_for_programs(OPTIONS.netpay), kind]


def script(name):
    """A solution in Python of tests/solutions, beside the weekday one."""
    return os.path.join(os.path.dirname(os.path.abspath(OPTIONS.script)), name)


def conferir(*words, cwd=None):
    """Runs conferir with words, its input closed, in the folder cwd if
    given: (status, stdout, stderr) as text."""
    status, out, err = PLATFORM.run(OPTIONS.command + list(words), b"", cwd=cwd)
    text = lambda b: b.decode("utf-8", "replace").replace("\r\n", "\n")  # Windows' line ends
    return status, text(out), text(err)


def summary(out):
    """(right, total, the rest of the line) of the last summary in out."""
    found = SUMMARY.findall(out)
    if not found:
        raise AssertionError(f"no summary line in:\n{out}")
    right, total, rest = found[-1]
    return int(right), int(total), rest


def as_a_shell_starts_it():
    """In the child, before conferir runs: the terminal its controlling one,
    and Ctrl+C's signal at its default, as a shell starts a job in the
    foreground (a test started in the background inherits it ignored, and
    conferir leaves an ignored SIGINT ignored)."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class AtTerminal:
    """conferir run with a pseudo-terminal as its controlling terminal, as
    from a shell: what it writes is read as it comes, and keys are typed."""

    def __init__(self, words):
        self.master, slave = os.openpty()
        self.proc = subprocess.Popen(
            OPTIONS.command + list(words), stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True, preexec_fn=as_a_shell_starts_it)
        os.close(slave)
        self.out = bytearray()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return  # the terminal's other side is closed: all is read
            if not chunk:
                return
            with self.lock:
                self.out.extend(chunk)

    def type(self, keys):
        os.write(self.master, keys)

    def finish(self):
        """Waits for conferir to end: (its status, what it wrote)."""
        try:
            status = self.proc.wait(timeout=harness.hang(OPTIONS.emulated))
        except subprocess.TimeoutExpired:
            self.proc.kill()
            status = "hung"
            self.proc.wait()
        self.reader.join(harness.WAIT)
        os.close(self.master)
        return status, bytes(self.out).decode("utf-8", "replace").replace("\r\n", "\n")


def squeezed(text):
    """text without a terminal's control sequences and white space: Wine's
    console draws each character with sequences of its own, and a space as
    a move of the cursor."""
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\s", "", text)


def file_size(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


class Conferir(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)

    def scratch_file(self, name):
        return os.path.join(self.scratch.name, name)

    def check(self, words, status, why="", cwd=None):
        """Runs conferir; asserts its status and nothing on stderr that is
        conferir's (an emulator may write there); returns its stdout. Each
        case may take as long as the harness waits for a program's end,
        unless the test sets its own limit: the default 5 s is short for a
        Windows process under Wine on a loaded machine (a crash, with
        Wine's debugger, took longer)."""
        if "--tempo" not in words:
            words = ["--tempo", str(harness.WAIT)] + words
        got, out, err = conferir(*words, cwd=cwd)
        self.assertEqual(got, status, f"{why}: conferir {shlex.join(words)}\n{out}\n{err}")
        if not OPTIONS.emulated:
            self.assertEqual(err, "", shlex.join(words))
        return out

    def assert_all_run(self, out, right=None):
        got_right, total, rest = summary(out)
        self.assertGreater(total, 10, out)
        if right == "all":
            self.assertEqual((got_right, rest), (total, ""), out)
        return got_right, total, rest

    # ---- The verdicts -------------------------------------------------------

    def test_right_solutions_pass_even_exactly(self):
        solutions = [weekday("right")]
        if OPTIONS.script:
            solutions.append([sys.executable, OPTIONS.script])
        if OPTIONS.x87:
            solutions.append(netpay("long double"))
        for solution in solutions:
            name = "netpay" if "long double" in solution else "weekday"
            with self.subTest(solution=solution):
                out = self.check(["--exato", "--casos", "5", name] + solution, 0)
                self.assert_all_run(out, "all")
                self.assertIn("pausa: escrita como o exercicio pede", out)
                self.assertNotIn("\ncaso ", out)

    def test_a_pause_in_another_language_is_a_pause(self):
        # "Press any key to continue . . .", as an English Windows writes
        # it: every case right, the pause said to have another text.
        out = self.check(["--exato", "--casos", "3", "netpay"] + netpay("long double") + ["english"], 0)
        self.assert_all_run(out, "all")
        self.assertRegex(out, r"\npausa: com outro texto em \d+ casos \(o exercicio pede \"")

    def test_spacing_is_accepted_unless_exact(self):
        # Without the spaces at the ends of the lines, or each line ended by
        # CR LF (on Windows, by CR CR LF): right but for them.
        for mode, shown in (("nospace", '"informe o dia, mes e ano"'),
                            ("crlf", '"informe o dia, mes e ano \\r')):
            with self.subTest(mode=mode):
                out = self.check(["--casos", "0", "weekday"] + weekday(mode), 0)
                right, total, rest = self.assert_all_run(out)
                self.assertEqual((right, rest), (0, f"; {total} so nos espacos ou fins de linha"), out)
                self.assertIn("certo, a menos de espacos ou fins de linha", out)
                self.assertIn(f"escrito:  {shown}", out)
        self.check(["--exato", "--casos", "0", "weekday"] + weekday("nospace"), 1)

    def test_another_arithmetic_is_named_and_accepted_unless_exact(self):
        # In float or in double, a result now and then one cent off the
        # exercise's: each such case is what the exercise's own formula
        # gives in that arithmetic, and said so; every case is right or so.
        kinds = [("float", "float", "calculado com variaveis float e cada conta em float"),
                 ("double", "double", "calculado com variaveis double")]
        if OPTIONS.x87 and not OPTIONS.windows:
            # The x87's long double, read with %Lf (msvcrt's printf has none).
            kinds.append(("longdouble", "long double", "calculado com variaveis long double"))
        for kind, name, note in kinds:
            with self.subTest(kind=kind):
                words = ["--semente", "2008", "--casos", "40", "netpay"] + netpay(kind)
                out = self.check(words, 0)
                right, total, rest = self.assert_all_run(out)
                found = re.fullmatch(rf"; (\d+) certos? em {name}", rest)
                self.assertTrue(found, out)
                self.assertEqual(right + int(found[1]), total, out)
                self.assertIn(f": certo, calculado em {name}\n", out)
                self.assertIn(f"Nota: seus numeros sao os do exercicio {note}", out)
                self.check(["--exato"] + words, 1)

    def test_a_double_solution_is_right_on_the_far_cases_too(self):
        # In double (C's, and Python's arithmetic): right on every case the
        # exercise asks, and on the magnitudes that --todos adds as well.
        solutions = [[path_for_programs(OPTIONS.gradeavg)]]
        if OPTIONS.script:
            solutions.append([sys.executable, script("gradeavg.py")])
        for solution in solutions:
            with self.subTest(solution=solution):
                out = self.check(["--todos", "--casos", "3", "gradeavg"] + solution, 0)
                right, total, rest = summary(out.split("alem do que um usuario digita")[0])
                self.assertRegex(rest, r"^(; \d+ certos? em double)?$", out)
                far = re.search(r"^alem do que um usuario digita \(--todos\): (\d+) de (\d+) casos certos"
                                r"(; (\d+) certos? em double)?$", out, re.M)
                self.assertTrue(far, out)
                self.assertEqual(int(far[1]) + int(far[4] or 0), int(far[2]), out)
                self.assertGreaterEqual(int(far[2]), 5, out)  # the table's magnitudes
                self.assertIn("certo, calculado em double", out)

    def test_the_far_and_odd_cases_only_with_todos(self):
        # Without --todos, exactly the table's cases that are neither odd
        # nor far; with it, all of them.
        table = next(p["cases"] for p in harness.programs(OPTIONS.programs) if p["name"] == "gradeavg")
        _, cases = harness.parse(table)
        asked = sum(1 for c in cases if not c.odd and not c.far)
        solution = [path_for_programs(OPTIONS.gradeavg)]
        out = self.check(["--casos", "0", "gradeavg"] + solution, 0)
        self.assertEqual(summary(out)[1], asked, out)
        out = self.check(["--todos", "--casos", "0", "gradeavg"] + solution, 0)
        far = re.search(r"^alem do que um usuario digita \(--todos\): \d+ de (\d+) ", out, re.M)
        odd = re.search(r"^fora do que o exercicio pede \(--todos\): \d+ de (\d+) ", out, re.M)
        self.assertEqual((int(far[1]), int(odd[1])),
                         (sum(1 for c in cases if c.far and not c.odd), sum(1 for c in cases if c.odd)), out)

    def test_a_fault_no_arithmetic_gives_is_wrong(self):
        # Amounts cut to the cent below, as floor() does: never rounding.
        out = self.check(["--semente", "5", "--casos", "20", "netpay"] + netpay("long double") + ["floor"], 1)
        self.assertIn(": errado\n", out)
        self.assertNotIn("certo, calculado", out)
        self.assertNotIn("arredondamento", out)
        if OPTIONS.script:
            # A leading zero lost (10 gives 1, not 01).
            out = self.check(["--casos", "0", "digitswap", sys.executable, script("digitswap.py"), "reversed"], 1)
            self.assertIn('  entrada: "10\\n"\n  linha 2:\n    esperado: "01"\n    escrito:  "1"\n', out)
            self.check(["--casos", "20", "digitswap", sys.executable, script("digitswap.py")], 0)

    def test_a_number_near_the_right_one_is_wrong(self):
        # Two cents off, one decimal place where the exercise writes two, the
        # sign turned (across zero, 0.00 and -0.00 too): wrong, never
        # rounding nor another arithmetic.
        for way in ("cents", "onedigit", "sign"):
            with self.subTest(way=way):
                out = self.check(["--casos", "5", "netpay"] + netpay("long double") + [way], 1)
                right, total, rest = self.assert_all_run(out)
                self.assertEqual((right, rest), (0, f"; {total} errados"), out)
                self.assertNotIn("arredondamento", out)
                self.assertNotIn("certo, calculado", out)

    def test_a_halfway_amount_away_from_zero_is_rounding_spaced_or_not(self):
        # netpay's table has a salary whose bonus is halfway between two
        # cents (1002.5: 50.125); written away from zero it is rounding,
        # accepted, and still rounding where the amounts lose their width.
        for ways in (["away"], ["away", "nowidth"]):
            with self.subTest(ways=ways):
                out = self.check(["--todos", "--casos", "0", "netpay"] + netpay("long double") + ways, 0)
                self.assertRegex(out, r"\ncaso \d+ \(--todos\): difere so no arredondamento: o meio entre "
                                      r"dois centavos para longe de zero\n")
                odd = re.search(r"^fora do que o exercicio pede \(--todos\): .*$", out, re.M)
                self.assertIn("; 1 difere so no arredondamento", odd[0], out)

    def test_words_apart_from_numbers(self):
        # Every number right, the words not: a case of its own, failed,
        # with what the difference is most like.
        for way, hint in (("accents", "(acentos? o exercicio escreve sem acentos)"),
                          ("colon", "(pontuacao?)"),
                          ("noprompt", "(falta uma pergunta ao usuario?)")):
            with self.subTest(way=way):
                out = self.check(["--casos", "3", "netpay"] + netpay("long double") + [way], 1)
                right, total, rest = self.assert_all_run(out)
                self.assertEqual((right, rest), (0, f"; {total} so no texto"), out)
                self.assertIn(f": os numeros estao certos; o texto difere {hint}\n", out)

    def test_spacing_anywhere_is_spacing(self):
        # The amounts without their width, a CR LF after the prompt, a line
        # end after sumfour's prompt (where the user's Enter puts one).
        # A tab at the end of a line is spacing too.
        solutions = [netpay("long double") + [way] for way in ("nowidth", "crlfprompt", "tab")]
        names = ["netpay"] * 3
        if OPTIONS.script:
            solutions.append([sys.executable, script("sumfour.py")])
            names.append("sumfour")
        for name, solution in zip(names, solutions):
            with self.subTest(solution=solution):
                out = self.check(["--casos", "3", name] + solution, 0)
                right, total, rest = self.assert_all_run(out)
                self.assertEqual(rest, f"; {total - right} so nos espacos ou fins de linha", out)

    def test_what_ends_badly_still_shows_what_it_wrote(self):
        # A right dialogue with a status other than 0 says both, and is
        # accepted unless --exato (a teacher does not fail a void main).
        words = ["--casos", "3", "netpay"] + netpay("long double") + ["status13"]
        out = self.check(words, 0)
        self.assertIn(": a saida esta certa, mas main terminou com o status 13\n", out)
        self.assertEqual(summary(out)[2], f"; {summary(out)[1]} certos, mas com status diferente de 0", out)
        self.check(["--exato"] + words, 1)
        # A screen cleared first: its codes named and taken out.
        out = self.check(["--casos", "3", "netpay"] + netpay("long double") + ["clear"], 0)
        self.assertIn("Nota: seu programa escreve codigos de terminal (limpa a tela", out)
        if not OPTIONS.script:
            return
        # A Python solution that reads its grades with int(): the lines it
        # wrote, and the end of its error.
        out = self.check(["--casos", "10", "gradeavg", sys.executable, script("gradeavg.py"), "int"], 1)
        self.assertIn("terminou com o status 1, e nao 0\n", out)
        self.assertRegex(out, r"    escrito:  \(nada: a linha falta\)\n  o que escreveu na saida de erros( \(o fim\))?:\n")
        self.assertRegex(out, r"\n    \| ValueError: invalid literal for int\(\) [^\n]+\n")

    def test_a_solution_right_in_one_layout_only_is_told_so(self):
        # Reading its grades from one line (fgets): right where the case
        # has them on several, once they are typed on one; passes.
        solution = [path_for_programs(OPTIONS.gradeavg), "oneline"]
        out = self.check(["--semente", "3", "--casos", "10", "gradeavg"] + solution, 0)
        right, total, rest = self.assert_all_run(out)
        found = re.search(r"; (\d+) so na disposicao dos numeros em linhas", rest)
        self.assertTrue(found and int(found[1]) > 0, out)
        self.assertIn("Nota: seu programa le os numeros de uma linha so; no console eles podem vir em\n"
                      "linhas separadas", out)
        self.check(["--exato", "--semente", "3", "--casos", "10", "gradeavg"] + solution, 1)

    def test_a_solution_that_reads_on_gets_the_end_of_its_input(self):
        out = self.check(["--casos", "0", "weekday"] + weekday("greedy"), 0)
        self.assert_all_run(out, "all")

    def test_how_a_solution_ended_is_told(self):
        crash = ("excecao 0xC0000005, acesso a memoria invalida" if OPTIONS.windows
                 else f"sinal {int(signal.SIGSEGV)}, SIGSEGV, acesso a memoria invalida")
        cases = [
            ("status", 1, "terminou com o status 1, e nao 0", "terminaram com status diferente de 0"),
            ("crash", 1, f"terminou com uma falha ({crash})", "terminaram com uma falha"),
            ("flood", 1, "escreveu mais de 1 MB, e foi encerrado", "escreveram demais"),
        ]
        # As fixedraise, whose table is short: under Wine each crash also
        # starts Wine's debugger, a second or more on a loaded machine.
        for mode, status, heading, counted in cases:
            with self.subTest(mode=mode):
                out = self.check(["--casos", "3", "fixedraise"] + weekday(mode), status)
                right, total, rest = self.assert_all_run(out)
                self.assertIn(f"\ncaso 1: {heading}", out)
                self.assertEqual((right, rest), (0, f"; {total} {counted}"), out)

    def test_five_failing_cases_are_shown_in_full_and_the_rest_counted(self):
        out = self.check(["--casos", "3", "netpay"] + netpay("long double") + ["cents"], 1)
        right, total, rest = self.assert_all_run(out)
        self.assertEqual(out.count("\n  entrada: "), 5, out)
        self.assertIn(f"\n(e mais {total - 5} casos que nao estao certos, nao mostrados)\n", out)

    def test_the_time_limit_is_the_seconds_given(self):
        # An answer after a second and a half: past --tempo 1, within
        # --tempo 10 (not a tenth of it, nor the 5 s without --tempo).
        out = self.check(["--tempo", "1", "--casos", "0", "fixedraise"] + weekday("slow"), 1)
        self.assertIn("3 nao terminaram a tempo", summary(out)[2], out)
        out = self.check(["--tempo", "10", "--casos", "0", "fixedraise"] + weekday("slow"), 1)
        self.assertNotIn("a tempo", summary(out)[2], out)

    def test_three_time_outs_not_in_a_row_leave_the_rest_run(self):
        # fixedraise's cases 1, 5 and 8 (1000, 8000, 1000000) loop.
        out = self.check(["--tempo", "1", "--casos", "0", "fixedraise"] + weekday("thousands"), 1)
        right, total, rest = summary(out)
        self.assertEqual(rest, f"; {total - 3} errados; 3 nao terminaram a tempo", out)
        self.assertNotIn("seguidos", out)

    def test_a_solution_that_does_not_end_is_ended_and_the_rest_not_run(self):
        # A loop: every case would take the time limit; after three in a
        # row the rest are not run.
        out = self.check(["--tempo", "1", "--casos", "0", "weekday"] + weekday("loop"), 1)
        right, total, rest = self.assert_all_run(out)
        self.assertEqual(rest, f"; 3 nao terminaram a tempo; {total - 3} nao rodados", out)
        self.assertIn("3 casos seguidos nao terminaram a tempo: os outros nao foram rodados.", out)
        # Wine counts no processor time for another process: there a loop
        # cannot be told from a wait.
        self.assertIn("caso 1: nao terminou a tempo (um laco sem fim? ainda esperava entrada?)"
                      if OPTIONS.windows else "caso 1: nao terminou a tempo (um laco sem fim?)", out)

    def test_a_solution_that_waits_for_a_key_gets_one(self):
        # It reads its key from its terminal (a getch(); on Windows a
        # _getch() of its console), not from the input it was given: run
        # from a terminal as from a pipe, it has a terminal (a console) of
        # its own with a key typed on it, and goes on.
        terminal = AtTerminal(["--casos", "0", "weekday"] + weekday("wait"))
        status, out = terminal.finish()
        self.assertEqual(status, 0, out)
        self.assertRegex(squeezed(out), r"(\d+)de\1casoscertos(?!;)", out)
        out = self.check(["--casos", "0", "weekday"] + weekday("wait"), 0)
        self.assert_all_run(out, "all")

    def test_a_solution_that_sleeps_for_its_pause(self):
        # Its dialogue written, it sleeps: ended, and its pause said to be
        # a wait without text. Where nothing comes out before the sleep,
        # the time-out says it sleeps. Under Wine, which tells nothing of a
        # Windows process's state, it is a time-out that asks both.
        if OPTIONS.windows:
            out = self.check(["--tempo", "2", "--casos", "0", "fixedraise"] + netpay("long double") + ["sleep"], 1)
            self.assertIn("caso 1: nao terminou a tempo (um laco sem fim? ainda esperava entrada?)", out)
            return
        out = self.check(["--casos", "0", "netpay"] + netpay("long double") + ["sleep"], 0)
        self.assert_all_run(out, "all")
        self.assertRegex(out, r"pausa: uma espera sem texto, que o conferir encerrou em \d+ casos")
        out = self.check(["--tempo", "1", "--casos", "0", "fixedraise"] + weekday("sleep"), 1)
        self.assertIn("caso 1: nao terminou a tempo: seu programa estava parado num sleep?", out)

    def test_a_prompt_after_its_read_fails(self):
        # Its prompt written only once it has read the grades: at a
        # terminal its user would type into a blank screen. Told where
        # conferir runs a solution at a terminal of its own (not on
        # Windows, where it is right as the pipe sees it).
        out = self.check(["--casos", "3", "gradeavg", path_for_programs(OPTIONS.gradeavg), "late"],
                         0 if OPTIONS.windows else 1)
        right, total, rest = self.assert_all_run(out)
        if OPTIONS.windows:
            self.assertRegex(rest, r"^(; \d+ certos? em double)?$", out)
            return
        self.assertEqual((right, rest), (0, f"; {total} com a pergunta depois da leitura"), out)
        self.assertIn(": o programa espera a leitura 1 antes de escrever a sua pergunta", out)

    # ---- What a solution starts ends with it -------------------------------

    def assert_ticks_stop(self, ticks):
        """The child that writes to ticks no longer runs: in a moment in which
        it would write 20 times, the file does not grow."""
        time.sleep(harness.SETTLE)
        before = file_size(ticks)
        time.sleep(harness.SETTLE)
        self.assertEqual(file_size(ticks), before, "a child of the solution still runs")

    def test_what_a_solution_starts_ends_with_it(self):
        # The solution's second case finds its first case's child ended,
        # while conferir runs on (where conferir's own end would take it
        # with it, as Wine's console does); once conferir has ended, the
        # child is still seen ended.
        ticks = self.scratch_file("ticks")
        out = self.check(["--tempo", "60", "--casos", "0", "weekday"]
                         + weekday("child", path_for_programs(ticks)), 0)
        self.assert_all_run(out, "all")
        self.assertGreater(file_size(ticks), 0, "the child never ran")
        self.assert_ticks_stop(ticks)

    def test_what_a_solution_starts_ends_at_the_time_limit(self):
        ticks = self.scratch_file("ticks")
        out = self.check(["--tempo", "1", "--casos", "0", "fixedraise"]
                         + weekday("spin", path_for_programs(ticks)), 1)
        self.assertIn("nao terminaram a tempo", summary(out)[2], out)
        self.assertGreater(file_size(ticks), 0, "the child never ran")
        self.assert_ticks_stop(ticks)

    def test_ctrl_c_ends_the_solution_and_then_conferir(self):
        ticks = self.scratch_file("ticks")
        # As fixedraise, whose table is short (above); its first case comes
        # after the program has run on all of them.
        terminal = AtTerminal(["--tempo", "100", "--casos", "0", "fixedraise"]
                              + weekday("spin", path_for_programs(ticks)))
        deadline = time.monotonic() + harness.HANG
        while file_size(ticks) == 0 and time.monotonic() < deadline and terminal.proc.poll() is None:
            time.sleep(0.05)
        self.assertGreater(file_size(ticks), 0, "the solution's child never ran")
        terminal.type(b"\x03")
        status, out = terminal.finish()
        # Ended by SIGINT, as a shell tells it (130); on Windows, status 130.
        # Wine's server kills a process by SIGKILL when it has not gone a
        # second after its last thread ended, as on a loaded machine (2 of
        # 64 runs with every core busy): what ended there is only seen to
        # end, and its child with it.
        ended = (-signal.SIGINT, 130) + ((-signal.SIGKILL,) if OPTIONS.windows else ())
        self.assertIn(status, ended, out)
        self.assert_ticks_stop(ticks)

    # ---- The command line --------------------------------------------------

    def test_conferir_without_its_exercises_says_so_and_status_2(self):
        # Copied alone, away from the exercises' programs: a broken
        # installation, not a failing solution.
        conferir_alone = self.scratch_file(os.path.basename(OPTIONS.command[-1]))
        shutil.copy(OPTIONS.command[-1], conferir_alone)
        words = ["--casos", "0", "weekday"] + weekday("right")
        status, out, err = PLATFORM.run(OPTIONS.command[:-1] + [conferir_alone] + words, b"")
        err = err.decode("utf-8", "replace")
        self.assertEqual(status, 2, err)
        self.assertIn("conferir: o programa do exercicio nao esta aqui: ", err)

    def test_a_program_of_the_current_folder_named_alone(self):
        # On Windows it is found there, as the README has it (conferir
        # netpay salario.exe, in its folder); elsewhere, as a shell does,
        # only on the PATH, with the ./ it takes said.
        folder, name = os.path.split(OPTIONS.weekday)
        if OPTIONS.windows:
            out = self.check(["--casos", "0", "weekday", name, "right"], 0, cwd=folder)
            self.assert_all_run(out, "all")
            return
        got, out, err = conferir("weekday", name, "right", cwd=folder)
        self.assertEqual(got, 2, out + err)
        self.assertIn(f"nao existe no PATH (para um programa desta pasta, escreva ./{name})", err)

    def test_arguments_reach_the_solution_as_given(self):
        words = ["two words", 'a"quote', "back\\slash\\", "$HOME", "*", "", "tab\there", "a\\\"b"]
        if not OPTIONS.windows:
            words.append("ação")  # a Windows program's arguments are in its code page
        written = self.scratch_file("args")
        out = self.check(["--casos", "0", "weekday"] + weekday("args", path_for_programs(written), *words), 0)
        self.assert_all_run(out, "all")
        with open(written, "rb") as f:
            self.assertEqual(f.read().split(b"\0")[:-1], [w.encode() for w in words])

    def test_a_class_is_checked_one_line_each(self):
        # --cada: each solution a program (a path with a space is one), or a
        # command split at spaces; its verdict in a column of its own.
        folder = self.scratch_file("ana maria")
        os.mkdir(folder)
        copied = os.path.join(folder, os.path.basename(OPTIONS.weekday))
        shutil.copy(OPTIONS.weekday, copied)
        solutions = [path_for_programs(copied), " ".join(weekday("wrong")), " ".join(weekday("nospace"))]
        out = self.check(["--semente", "7", "--casos", "0", "weekday", "--cada"] + solutions, 1)
        lines = out.splitlines()
        self.assertRegex(lines[0], r"^conferir weekday: \d+ casos, semente 7$")
        self.assertEqual(len(lines), 5, out)
        for line, solution, verdict, rest in zip(lines[1:], solutions, ("passa", "nao passa", "passa"),
                                                  ("", "errados", "so nos espacos")):
            self.assertTrue(line.startswith(f"{verdict:<9}  {solution}: "), line)
            self.assertIn(rest, line)
        self.assertEqual(lines[4], "2 de 3 solucoes passam")
        # The same as a table a spreadsheet opens: a header, a row each.
        out = self.check(["--semente", "7", "--casos", "0", "--tabela", "weekday", "--cada"] + solutions, 1)
        rows = [line.split("\t") for line in out.splitlines()]
        self.assertEqual(rows[0][:3], ["solucao", "veredito", "casos"], out)
        self.assertEqual([len(row) for row in rows], [len(rows[0])] * 4, out)
        self.assertEqual([row[1] for row in rows[1:]], ["passa", "nao passa", "passa"], out)
        self.assertEqual(rows[2][-1], "1", out)  # the first case that fails
        # One that cannot be run is said so on its line; the others are
        # still checked, and the status is a usage error's.
        out = self.check(["--casos", "0", "weekday", "--cada", solutions[0],
                          path_for_programs(self.scratch_file("none"))], 2)
        self.assertIn("casos certos", out.splitlines()[1])
        self.assertIn("nao existe", out.splitlines()[2])

    def test_a_source_file_gets_the_command_that_builds_or_runs_it(self):
        for given, said in (("media.c", "gcc media.c -o media"), ("media.py", "confira  python")):
            with self.subTest(given=given):
                got, out, err = conferir("gradeavg", given)
                self.assertEqual(got, 2, out + err)
                self.assertIn(said, err)
        # With --cada, a C source among the programs: its line says so.
        out = self.check(["--casos", "0", "gradeavg", "--cada", path_for_programs(OPTIONS.gradeavg), "media.c"], 2)
        self.assertRegex(out, r"\nnao roda   media.c: media.c e o codigo-fonte em C: compile com  gcc media.c")

    def test_the_same_seed_draws_the_same_cases(self):
        words = ["--semente", "12345", "--casos", "10", "netpay"] + netpay("float")
        first, second = self.check(words, 0), self.check(words, 0)
        self.assertEqual(first, second)
        self.assertIn("semente 12345 (repita com --semente 12345)", first)
        self.assertIn("(sorteado)", first)
        # The seed a run drew for itself, given back: the same cases.
        words = ["--casos", "10", "netpay"] + netpay("long double") + ["cents"]
        first = self.check(words, 1)
        seed = re.search(r"semente (\d+) \(repita com --semente \1\)", first)
        self.assertTrue(seed, first)
        self.assertEqual(self.check(["--semente", seed[1]] + words, 1), first)

    def test_the_odd_inputs_are_counted_apart(self):
        # --todos: a solution that differs from the program only where the
        # exercise leaves the choice to whoever solves it (a read that does
        # not fill its variables leaves them as they were): those cases never
        # fail it, unless --exato.
        out = self.check(["--todos", "--casos", "0", "weekday"] + weekday("unfilled"), 0)
        right, total, rest = summary(out.split("fora do que o exercicio pede")[0])
        self.assertEqual((right, rest), (total, ""), out)
        odd = re.search(r"^fora do que o exercicio pede \(--todos\): (\d+) de (\d+) casos certos; "
                        r"(\d+) errados?$", out, re.M)
        self.assertTrue(odd, out)
        self.assertEqual(int(odd[1]) + int(odd[3]), int(odd[2]), out)
        self.assertIn('(--todos): errado\n  entrada: "15/3\\n"\n', out)
        self.check(["--todos", "--exato", "--casos", "0", "weekday"] + weekday("unfilled"), 1)
        # Without --todos, none of them.
        out = self.check(["--casos", "0", "weekday"] + weekday("unfilled"), 0)
        self.assertEqual(summary(out)[2], "", out)

    def test_usage_errors_are_a_sentence_and_status_2(self):
        none = path_for_programs(self.scratch_file("none"))
        cases = [
            (["semana"] + weekday("right"), "nao ha exercicio chamado semana; ha estes: weekday, "),
            (["weekday", none], f"o comando {none} nao existe"),
            (["weekday"], "falta o COMANDO da sua solucao"),
            (["--casos", "muitos", "weekday"] + weekday("right"), "opcao desconhecida, ou sem o seu valor"),
            ([], "falta o NOME do exercicio"),
        ]
        for words, said in cases:
            with self.subTest(words=words):
                got, out, err = conferir(*words)
                self.assertEqual(got, 2, out + err)
                self.assertIn(f"conferir: {said}", err)
                self.assertEqual(out, "")
        if not OPTIONS.windows:
            # A program without its run bit is said to lack it.
            copied = self.scratch_file("weekday_solution")
            shutil.copy(OPTIONS.weekday, copied)
            os.chmod(copied, 0o644)
            got, out, err = conferir("weekday", copied, "right")
            self.assertEqual(got, 2, out + err)
            self.assertIn(f"o comando {copied} nao tem permissao de execucao (chmod +x {copied}?)", err)
        got, out, err = conferir("--help")
        self.assertEqual(got, 0)
        self.assertTrue(out.startswith("uso: conferir [OPCOES] NOME COMANDO [ARGUMENTOS...]\n"), out)


def main():
    global OPTIONS, PLATFORM
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--weekday", required=True)
    parser.add_argument("--netpay", required=True)
    parser.add_argument("--gradeavg", required=True)
    parser.add_argument("--programs", required=True, help="the build's programs.json (the tables)")
    parser.add_argument("--script")
    parser.add_argument("--x87", action="store_true")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--only", metavar="TEST", help="run the test methods whose names hold TEST")
    parser.add_argument("command", nargs="+")
    harness.Platform.add_options(parser)
    OPTIONS = parser.parse_args()
    PLATFORM = harness.Platform(OPTIONS)
    if OPTIONS.emulated and not OPTIONS.windows:
        # conferir starts the exercise's program and the solution itself:
        # the kernel must run the target's programs (binfmt_misc and qemu).
        try:
            subprocess.run([OPTIONS.weekday, "silent"], timeout=harness.HANG, check=False)
        except OSError as e:
            print(f"skipped: this system does not run the target's programs by itself ({e}); "
                  "tests/install-needs registers qemu with binfmt_misc")
            sys.exit(harness.SKIPPED)
    harness.leave_nothing_behind()
    sys.exit(at_once(Conferir))


def at_once(tests):
    """Runs the test methods of the TestCase class tests side by side (each
    one runs conferir on many cases, one after another; under Wine each run
    takes a while), and reports them in their order, then names the
    failing ones; the exit status as harness.unittest_main gives it."""
    names = [name for name in unittest.defaultTestLoader.getTestCaseNames(tests)
             if OPTIONS.only is None or OPTIONS.only in name]

    def run(name):
        stream = io.StringIO()
        result = unittest.TextTestRunner(stream=stream, verbosity=2).run(tests(name))
        return stream.getvalue(), result

    with concurrent.futures.ThreadPoolExecutor(min(len(names), os.cpu_count() or 1, 8)) as pool:
        results = list(pool.map(run, names))
    for text, _ in results:
        print(text, end="")
    failed = [name for name, (_, result) in zip(names, results) if not result.wasSuccessful()]
    if failed:
        # Their names last, where a runner that keeps only the end of the
        # output shows them.
        print(f"failed: {', '.join(failed)}")
        return 1
    return harness.SKIPPED if any(result.skipped for _, result in results) else 0


if __name__ == "__main__":
    main()
