#!/usr/bin/env python3
"""The web site in a real browser, as people open it: served on 127.0.0.1 by
a server of the test's own (with the right media types, with none, with
application/octet-stream for everything, with a program missing or slow,
or gone altogether), and opened as a file. Headless Chromium is driven
through ChromeDriver and Selenium, headless Firefox (Debian's firefox-esr)
over WebDriver BiDi, which it speaks itself (bidi.py).

Each program is chosen in the page and a few rows of its dialogue table are
typed into the page's terminal key by key; what the program wrote must be
what the Linux build writes for the same typing, and the terminal must show
it. Then the keys of a console: Tab, pasting by Ctrl+V, Shift+Insert and
the browser's Paste, the editing keys and the keys that type nothing, a
line wrapped on a phone's width and corrected across the wrap, Ctrl+D, the
pause's key and what follows it.

    web_page.py --browser chromium|firefox --site SITE_DIR --cases CASES_DIR [--screenshot PNG]
    web_page.py --browser ... --package CPackConfig.cmake [--cpack CPACK] --cases CASES_DIR ...

With --package the site is the .zip that cpack makes of it, unpacked as
whoever downloads it would, and served from there.

Exits 77 (skipped) where the browser (or, for Chromium, ChromeDriver or
Selenium) is missing.
"""

import argparse
import glob
import http.server
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

import bidi
import dialogue

OPTIONS = None
WAIT = 30  # seconds for what must come
SETTLE = 1.0  # seconds in which what must not come would have come
PROGRAMS = dialogue.PROGRAMS
PAUSE = dialogue.PAUSE_TEXT.rstrip("\n")

# WebDriver's values of the keys that type no character, as Selenium's Keys.
TAB, ENTER, BACKSPACE, ESCAPE = "\ue004", "\ue007", "\ue003", "\ue00c"
LEFT, UP, RIGHT, DOWN = "\ue012", "\ue013", "\ue014", "\ue015"
HOME, END, DELETE, INSERT, PAGE_UP = "\ue011", "\ue010", "\ue017", "\ue016", "\ue00e"
SHIFT, CONTROL, F1 = "\ue008", "\ue009", "\ue031"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service as ChromeService
    from selenium.webdriver.common.action_chains import ActionChains
except ImportError:
    webdriver = None
    # Debian's python3-selenium belongs to Debian's own Python, which need
    # not be the python3 that runs the tests: run there instead.
    SYSTEM_PYTHON = "/usr/bin/python3"
    if ("chromium" in sys.argv and os.path.exists(SYSTEM_PYTHON)
            and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON)
            and not os.environ.get("WEB_PAGE_REEXECUTED")):
        os.environ["WEB_PAGE_REEXECUTED"] = "1"
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)


# ---- The browsers ----------------------------------------------------------


class Chromium:
    """Headless Chromium through ChromeDriver, with what the page's tests
    ask of a browser: open a page, evaluate an expression, press keys, set
    the viewport, put text on the clipboard, take a screenshot."""

    @staticmethod
    def missing():
        if webdriver is None:
            return "Selenium is not installed (Debian's python3-selenium)"
        for program, package in (("chromium", "chromium"), ("chromedriver", "chromium-driver")):
            if not shutil.which(program):
                return f"{program} is not installed (Debian's {package})"
        return None

    def __init__(self):
        self.profile = tempfile.TemporaryDirectory()
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--user-data-dir={self.profile.name}",
                     "--window-size=1000,900"):
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium will not start as root without
        service = ChromeService(executable_path=shutil.which("chromedriver"))
        self.driver = webdriver.Chrome(options=options, service=service)
        # A headless window may lose the focus a clipboard write needs.
        self.driver.execute_cdp_cmd("Emulation.setFocusEmulationEnabled", {"enabled": True})

    def navigate(self, url):
        self.driver.get(url)

    def evaluate(self, expression, user_activation=False):
        return self.driver.execute_script(f"return {expression};")

    def keys(self, values):
        actions = ActionChains(self.driver)
        for value in values:
            held = value if isinstance(value, tuple) else (value,)
            for v in held:
                actions.key_down(v)
            for v in reversed(held):
                actions.key_up(v)
        actions.perform()

    def set_viewport(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})

    def allow_clipboard(self, origin):
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def close(self):
        self.driver.quit()
        self.profile.cleanup()


class Firefox(bidi.Firefox):
    @staticmethod
    def missing():
        return None if bidi.Firefox.program() else "Firefox is not installed (Debian's firefox-esr)"

    def allow_clipboard(self, origin):
        pass  # a script given user activation may write it


BROWSERS = {"chromium": Chromium, "firefox": Firefox}


# ---- The servers -------------------------------------------------------


class Site:
    """The site, served on 127.0.0.1 until stopped: with the media types a
    host should send ("right"), with none ("none"), or with
    application/octet-stream for every file but the page ("octet-stream");
    with some files missing (404) or held back for a while. It keeps what
    was asked for and how it was answered."""

    TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
             ".css": "text/css", ".wasm": "application/wasm", ".txt": "text/plain"}

    def __init__(self, folder, media_types="right"):
        self.folder = folder
        self.media_types = media_types
        self.missing = set()
        self.slow = {}
        self.requests = []
        self.connections = set()
        self.port = 0
        self.start()

    def start(self):
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=site.folder, **kwargs)

            def setup(self):
                super().setup()
                site.connections.add(self.connection)

            def finish(self):
                site.connections.discard(self.connection)
                super().finish()

            def do_GET(self):
                path = self.path.split("?")[0]
                time.sleep(site.slow.get(path, 0))
                if path in site.missing:
                    self.send_error(404)
                    return
                super().do_GET()

            def send_response(self, code, message=None):
                site.requests.append((self.path, code))
                super().send_response(code, message)

            def send_header(self, name, value):
                if name.lower() == "content-type" and site.media_types != "right":
                    if site.media_types == "none":
                        return
                    if not value.startswith("text/html"):
                        value = "application/octet-stream"
                super().send_header(name, value)

            def guess_type(self, path):
                return site.TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

            def end_headers(self):
                # Fetched afresh every time, so that a test sees what the
                # network does, not the browser's cache.
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.origin = f"http://127.0.0.1:{self.port}"
        self.url = self.origin + "/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        """Stops serving, as a network that has gone: the connections a
        browser opened ahead of time are closed too."""
        self.server.shutdown()
        self.server.server_close()
        for connection in list(self.connections):
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def failed(self, since=0):
        return [(path, code) for path, code in self.requests[since:] if code >= 400]


# ---- The tests ---------------------------------------------------------------


class WebPage(unittest.TestCase):
    Browser = None

    @classmethod
    def setUpClass(cls):
        cls.site = Site(OPTIONS.site)
        cls.browser = cls.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.stop()

    # ---- Helpers ------------------------------------------------------------

    def js(self, expression, **options):
        return self.browser.evaluate(expression, **options)

    def until(self, condition, what, seconds=WAIT):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        self.fail(f"{what}: the program wrote {self.output()!r}; the terminal shows "
                  f"{self.screen()!r}; the page says {self.status()!r}")

    def output(self):
        return self.js("window.exercicios && exercicios.output ? exercicios.output() : ''")

    def screen(self):
        return self.js("window.exercicios && exercicios.screen ? exercicios.screen() : ''")

    def status(self):
        return self.js("document.getElementById('status').textContent")

    def running(self):
        return self.js("exercicios.running()")

    def open(self, url=None):
        self.browser.navigate(url or self.site.url)
        self.until(lambda: self.js("!!(window.exercicios && exercicios.output)"), "the page did not start")

    def choose(self, name, url=None, wait=True):
        """Chooses the program in the list, as a person would."""
        self.open(url)
        self.js(f"document.querySelector('a[href=\"#{name}\"]').click()")
        if wait:
            self.until(lambda: self.js("exercicios.waiting()"), f"{name} did not wait to read")

    def focus_terminal(self):
        self.js("document.querySelector('.xterm-helper-textarea').focus()")

    def keys(self, *values):
        """Types into the terminal key by key: a character of text is its
        key (a line end is Enter), a key value from above is that key, and
        a tuple is keys held together."""
        self.focus_terminal()
        pressed = []
        for value in values:
            if isinstance(value, tuple) or len(value) == 1 or value[0] >= "\ue000":
                pressed.append(value)
            else:
                pressed += [ENTER if ch == "\n" else ch for ch in value]
        self.browser.keys([ENTER if v == "\n" else v for v in pressed])

    def paste(self, text, how):
        """Pastes text into the terminal: by Ctrl+V or Shift+Insert from the
        clipboard, or as the browser's own Paste (its menu) does, by a paste
        event at the terminal."""
        self.focus_terminal()
        if how == "menu":
            # The event's data as Chromium takes it (clipboardData) and as
            # Firefox does (dataType and data).
            self.js("(() => { const data = new DataTransfer(); data.setData('text/plain', %r);"
                    " document.querySelector('.xterm-helper-textarea').dispatchEvent("
                    "new ClipboardEvent('paste', {clipboardData: data, dataType: 'text/plain', data: %r,"
                    " bubbles: true, cancelable: true})); })()" % (text, text))
            return
        self.browser.allow_clipboard(self.site.origin)
        written = self.js("navigator.clipboard.writeText(%r).then(() => 'written', (e) => String(e))" % text,
                          user_activation=True)
        self.assertEqual(written, "written", "the clipboard could not be written")
        self.focus_terminal()
        self.browser.keys([(CONTROL, "v") if how == "ctrl+v" else (SHIFT, INSERT)])

    def expect_output(self, wanted, what):
        self.until(lambda: self.output() == wanted, f"{what}: wanted {wanted!r}")

    def finish(self):
        """Ends the pause with a key and waits for the program's end."""
        self.keys("k")
        self.until(lambda: not self.running(), "one key did not end the pause")

    # ---- Tests -----------------------------------------------------------------

    def test_every_program_writes_what_the_linux_build_writes(self):
        requests_before = len(self.site.requests)
        for name in PROGRAMS:
            prompts, rows = typing_rows(os.path.join(OPTIONS.cases, f"{name}.txt"))
            for row in rows:
                with self.subTest(program=name, typed=row.given):
                    self.choose(name)
                    self.keys(row.given)
                    wanted = "".join(prompts) + row.printed + PAUSE
                    self.expect_output(wanted, "before the key")
                    self.until(lambda: PAUSE.strip() in self.screen(), "the pause is not shown")
                    for line in (row.printed + "".join(prompts)).splitlines():
                        self.assertIn(line.rstrip(), self.screen())
                    self.keys("k")
                    self.expect_output(wanted + "\n", "after the key")
                    self.until(lambda: not self.running(), "did not end")
                    self.assertIn("terminou", self.status())
        self.assertEqual(self.site.failed(requests_before), [], "requests that failed (a favicon?)")

    def test_the_pause_takes_one_key_without_enter_or_echo(self):
        self.choose("monthname")
        self.keys("3\n")
        self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the pause")
        before = self.screen()
        self.keys("x")
        self.until(lambda: not self.running(), "one key did not end it")
        self.assertNotIn("x", self.screen()[len(before.rstrip()):], "the key was echoed")

    def test_a_second_enter_or_a_key_held_down_at_the_pause_reaches_no_button(self):
        for keys in ((ENTER, ENTER), ("k",) * 6):
            with self.subTest(keys=keys):
                self.choose("monthname")
                self.keys("3\n")
                wanted = "informe um numero de um mes qualquer \nMarco \n" + PAUSE + "\n"
                self.keys(*keys)
                self.until(lambda: not self.running(), "the key did not end the pause")
                time.sleep(SETTLE)
                self.assertEqual(self.output(), wanted, "the program ran again")
                self.assertFalse(self.running(), "the program ran again")
                self.assertIn("terminou", self.status())
                self.assertTrue(self.js("document.activeElement.classList.contains('xterm-helper-textarea')"),
                                "the focus left the terminal")

    def test_the_pause_takes_its_key_after_ctrl_d_in_the_middle_of_a_line(self):
        self.choose("digitswap")
        self.keys("v-1", (CONTROL, "d"))
        self.expect_output("Informe um numero\n00\n" + PAUSE, "the pause")
        self.finish()
        self.assertEqual(self.output(), "Informe um numero\n00\n" + PAUSE + "\n")

    def test_ctrl_d_ends_the_input(self):
        self.choose("gradeavg")
        self.keys("7 8\n", (CONTROL, "d"))
        self.expect_output("Informe 3 notas \nA media eh 5.00\n" + PAUSE, "the end of the input")

    def test_ctrl_d_hands_a_typed_line_over_and_typing_goes_on(self):
        self.choose("sumfour")
        self.keys("1 2", (CONTROL, "d"))
        time.sleep(SETTLE)
        self.assertEqual(self.output(), "Informe 4 numeros inteiros ", "the read did not wait")
        self.keys(" 3 4\n")
        self.expect_output("Informe 4 numeros inteiros A soma eh 10\n" + PAUSE, "the sum")
        self.assertIn("Informe 4 numeros inteiros 1 2 3 4", self.screen())

    def test_backspace_corrects_a_typed_number(self):
        self.choose("weekday")
        self.keys("15/3/2009", BACKSPACE, "8\n")
        self.expect_output("informe o dia, mes e ano \no dia da semana e sabado \n" + PAUSE,
                           "after the corrected date")
        self.assertIn("15/3/2008", self.screen())
        self.assertNotIn("15/3/2009", self.screen())

    def test_the_editing_keys_edit_the_line_and_the_others_type_nothing(self):
        rows = [
            ("digitswap", ("45", LEFT, "6\n"), "465", "Informe um numero\n546\n"),
            ("weekday", ("5/3/2008", HOME, "1", END, "\n"), "15/3/2008",
             "informe o dia, mes e ano \no dia da semana e sabado \n"),
            ("weekday", ("15/3/20089", LEFT, DELETE, "\n"), "15/3/2008",
             "informe o dia, mes e ano \no dia da semana e sabado \n"),
            ("weekday", ("1/3/2008", HOME, RIGHT, "5", LEFT, LEFT, DELETE, "1\n"), "15/3/2008",
             "informe o dia, mes e ano \no dia da semana e sabado \n"),
            ("monthname", ("1", UP, DOWN, F1, ESCAPE, PAGE_UP, "2\n"), "12",
             "informe um numero de um mes qualquer \nDezembro \n"),
        ]
        for name, typed, line, wanted in rows:
            with self.subTest(program=name, line=line):
                self.choose(name)
                self.keys(*typed)
                self.expect_output(wanted + PAUSE, "after the edited line")
                rows_shown = self.screen().split("\n")
                self.assertEqual(rows_shown[1], line, "the screen does not show what was read")

    def test_tab_is_typed_into_the_line_and_pasted_tabs_are_kept(self):
        for how in ("keys", "ctrl+v", "shift+insert", "menu"):
            with self.subTest(how=how):
                self.choose("gradeavg")
                if how == "keys":
                    self.keys("7", TAB, "8", TAB, "6\n")
                else:
                    self.paste("7\t8\t6\n", how)
                self.expect_output("Informe 3 notas \nA media eh 7.00\n" + PAUSE, "the mean")
                self.assertEqual(self.screen().split("\n")[1], "7       8       6",
                                 "the Tabs are not shown as they are read")

    def test_every_way_of_pasting_types_what_is_pasted(self):
        for how in ("ctrl+v", "shift+insert", "menu"):
            with self.subTest(how=how):
                self.choose("weightedavg")
                self.paste("7 8 9\n1 2 3\n", how)
                self.expect_output("Informe as 3 notas \nInforme os 3 pesos \nA media ponderada eh 8.33\n"
                                   + PAUSE, "the weighted mean")

    def test_the_second_prompt_comes_only_once_the_first_read_has_its_numbers(self):
        self.choose("weightedavg")
        self.keys("7 8\n")
        time.sleep(SETTLE)
        self.assertEqual(self.output(), "Informe as 3 notas \n", "the second prompt came early")
        self.keys("9\n")
        self.expect_output("Informe as 3 notas \nInforme os 3 pesos \n", "the second prompt")
        self.keys("1 2 3\n")
        self.expect_output("Informe as 3 notas \nInforme os 3 pesos \nA media ponderada eh 8.33\n"
                           + PAUSE, "the result")

    def test_on_a_phone_nothing_scrolls_sideways_and_a_wrapped_line_is_what_is_read(self):
        self.browser.set_viewport(360, 740)
        try:
            self.choose("sumfour")
            columns = self.js("exercicios.columns()")
            prompt = "Informe 4 numeros inteiros "
            self.assertLess(columns, 60, "the terminal is wider than a phone")
            # A number that straddles the end of the row, taken back across
            # it with Backspace and typed on.
            spaces = " " * (columns - len(prompt) - 3)
            self.keys(spaces + "1234567", *([BACKSPACE] * 5), "9 1 1 1\n")
            self.expect_output(prompt + "A soma eh 132\n" + PAUSE, "the sum")
            rows = self.js("exercicios.rows()")
            result = next(i for i, row in enumerate(rows) if row.startswith("A soma eh"))
            self.assertEqual("".join(rows[:result]).rstrip(), prompt + spaces + "129 1 1 1",
                             "the screen does not show what was read")
            self.assert_fits_the_phone(columns)
            # Every program's longest lines break at a space.
            for name in PROGRAMS:
                prompts, rows = typing_rows(os.path.join(OPTIONS.cases, f"{name}.txt"), count=1)
                with self.subTest(program=name):
                    self.choose(name)
                    self.keys(rows[0].given)
                    wanted = "".join(prompts) + rows[0].printed + PAUSE
                    self.expect_output(wanted, "the dialogue")
                    shown = self.js("exercicios.rows()")
                    self.assertTrue(all(len(row) <= columns for row in shown))
                    self.assertEqual(" ".join(shown).split(), words_shown(prompts, rows[0]),
                                     "a word was broken across rows")
                    self.assert_fits_the_phone(columns)
        finally:
            self.browser.set_viewport(1000, 900)

    def test_a_line_being_typed_is_laid_out_again_when_the_width_changes(self):
        self.choose("sumfour")
        prompt = "Informe 4 numeros inteiros "
        typed = "1000" + " " * 40 + "2000 3000" + " " * 30 + "4"
        self.keys(typed, LEFT, LEFT)
        self.browser.set_viewport(360, 740)
        try:
            self.until(lambda: self.js("exercicios.columns()") < 60, "the terminal did not narrow")
            self.until(lambda: "".join(self.js("exercicios.rows()")).rstrip() == prompt + typed,
                       "the narrow screen does not show the line as typed")
            self.keys("9", END, "\n")
            self.expect_output(prompt + "A soma eh 6009\n" + PAUSE, "the sum")  # 1000, 2000, 3000 and 9
        finally:
            self.browser.set_viewport(1000, 900)

    def assert_fits_the_phone(self, columns):
        width = self.js("[document.documentElement.scrollWidth, document.documentElement.clientWidth]")
        self.assertLessEqual(width[0], width[1], "the page scrolls sideways")

    def test_keys_typed_before_the_program_arrives_are_kept_for_it(self):
        slow = {"/programs/monthname.js": 1.5, "/programs/monthname.wasm": 1.5}
        self.site.slow.update(slow)
        try:
            self.choose("monthname", wait=False)
            self.keys("3\n")
            self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the answer")
        finally:
            for path in slow:
                del self.site.slow[path]

    def test_a_program_that_cannot_be_fetched_says_so_and_is_fetched_again(self):
        self.site.missing.add("/programs/weekday.js")
        self.choose("weekday", wait=False)
        self.until(lambda: "Não foi possível" in self.status(), "no word of the failure")
        self.site.missing.discard("/programs/weekday.js")
        self.js("document.getElementById('again').click()")
        self.until(lambda: self.js("exercicios.waiting()"), "weekday was not fetched again")
        # The network gone after the list came, and back.
        self.open()
        self.site.stop()
        try:
            self.js("document.querySelector('a[href=\"#netpay\"]').click()")
            self.until(lambda: "Não foi possível" in self.status(), "no word of the failure")
        finally:
            self.site.start()
        self.js("document.getElementById('again').click()")
        self.until(lambda: self.js("exercicios.waiting()"), "netpay was not fetched again")

    def test_the_page_works_from_a_host_that_sends_no_media_types(self):
        for media_types in ("none", "octet-stream"):
            with self.subTest(media_types=media_types):
                site = Site(OPTIONS.site, media_types)
                try:
                    self.choose("monthname", url=site.url)
                    self.keys("3\n")
                    self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the answer")
                    self.assertTrue(self.js("getComputedStyle(document.getElementById('terminal'))"
                                            ".backgroundColor === 'rgb(0, 0, 0)'"), "the style was not taken")
                finally:
                    site.stop()

    def test_the_page_works_opened_as_a_file(self):
        url = "file://" + os.path.abspath(os.path.join(OPTIONS.site, "index.html"))
        self.choose("gradeavg", url=url)
        self.keys("7 8 9\n")
        self.expect_output("Informe 3 notas \nA media eh 8.00\n" + PAUSE, "the mean")
        self.finish()

    def test_a_program_runs_again_and_another_is_chosen(self):
        self.choose("digitswap")
        self.keys("45\n")
        self.finish()
        self.js("document.getElementById('again').click()")
        self.until(lambda: self.js("exercicios.waiting()"), "did not run again")
        self.assertEqual(self.output(), "Informe um numero\n")
        self.keys("12\n")
        self.expect_output("Informe um numero\n21\n" + PAUSE, "the second run")
        self.finish()
        if OPTIONS.screenshot:
            self.browser.screenshot(OPTIONS.screenshot)
        self.js("document.getElementById('other').click()")
        self.until(lambda: self.js("!document.getElementById('choose').hidden"), "the list did not come back")
        self.until(lambda: self.js("document.activeElement.getAttribute('href')") == "#digitswap",
                   "the focus is not on the program just left")

    def test_every_control_is_reached_by_tab_and_esc_then_tab_leaves_the_terminal(self):
        self.open()
        reached = []
        self.js("document.activeElement.blur()")
        for _ in range(len(PROGRAMS)):
            self.browser.keys([TAB])
            reached.append(self.js("document.activeElement.textContent"))
        self.assertEqual(reached, PROGRAMS)
        self.choose("monthname")
        self.keys(TAB)
        self.assertTrue(self.js("document.activeElement.classList.contains('xterm-helper-textarea')"),
                        "Tab left the terminal while the program reads")
        self.browser.keys([ESCAPE, TAB])
        self.assertFalse(self.js("document.activeElement.classList.contains('xterm-helper-textarea')"),
                         "Esc and Tab did not leave the terminal")
        self.assertIn("Esc", self.js("document.getElementById('keys').textContent"))


def words_shown(prompts, row):
    """The words a dialogue shows, in order: each prompt followed by the line
    typed for it, the lines typed beyond, the result and the pause."""
    typed = row.given.splitlines()
    shown = []
    for i, prompt in enumerate(prompts):
        shown += [prompt, *typed[i:i + 1]]
    shown += typed[len(prompts):] + [row.printed, PAUSE]
    return " ".join(shown).split()


def typing_rows(path, count=3):
    """The first rows of a dialogue table that a person could type: printable
    text in lines, each ended by Enter, and nothing left open."""
    prompts, cases = dialogue.parse(path)
    rows = [c for c in cases if c.given.endswith("\n") and not c.keep_open
            and all(" " <= ch <= "~" or ch == "\n" for ch in c.given)]
    return prompts, rows[:count]


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--browser", choices=sorted(BROWSERS), required=True)
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--site", help="the site's folder")
    where.add_argument("--package", help="the CPackConfig.cmake that makes the site's .zip")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--cases", required=True)
    parser.add_argument("--screenshot")
    dialogue.Platform.add_options(parser)  # taken, and of no matter here
    OPTIONS = parser.parse_args()
    browser = BROWSERS[OPTIONS.browser]
    missing = browser.missing()
    if missing:
        print(f"skipped: {missing}")
        return dialogue.SKIPPED
    tests = type(f"InA{OPTIONS.browser.capitalize()}Page", (WebPage,), {"Browser": browser})
    if not OPTIONS.package:
        return dialogue.unittest_main([tests])
    with tempfile.TemporaryDirectory() as scratch:
        made = subprocess.run([OPTIONS.cpack, "--config", OPTIONS.package, "-B", scratch],
                              capture_output=True, text=True)
        zips = glob.glob(os.path.join(scratch, "*.zip"))
        if made.returncode != 0 or len(zips) != 1:
            print(made.stdout, made.stderr)
            return 1
        print(f"made {os.path.basename(zips[0])}, {os.path.getsize(zips[0])} bytes")
        with zipfile.ZipFile(zips[0]) as archive:
            archive.extractall(os.path.join(scratch, "unpacked"))
        pages = glob.glob(os.path.join(scratch, "unpacked", "*", "index.html"))
        if len(pages) != 1:
            print(f"the .zip holds {pages}, wanted one index.html in a folder of its own")
            return 1
        OPTIONS.site = os.path.dirname(pages[0])
        return dialogue.unittest_main([tests])


if __name__ == "__main__":
    sys.exit(main())
