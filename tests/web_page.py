#!/usr/bin/env python3
"""The web site in a real browser: headless Chromium, driven by ChromeDriver
through Selenium, with the site served on 127.0.0.1 by a server of the
test's own. Each program is chosen in the page and a few rows of its
dialogue table are typed into the page's terminal key by key; what the
program wrote must be what the Linux build writes for the same typing, and
the terminal must show it.

    web_page.py --site SITE_DIR --cases CASES_DIR [--screenshot PNG]
    web_page.py --package CPackConfig.cmake [--cpack CPACK] --cases CASES_DIR ...

With --package the site is the .zip that cpack makes of it, unpacked as
whoever downloads it would, and served from there.

Exits 77 (skipped) where Chromium, ChromeDriver or Selenium is missing.
"""

import argparse
import functools
import glob
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

import dialogue

OPTIONS = None
WAIT = 30  # seconds for what must come
SETTLE = 1.0  # seconds in which what must not come would have come
PROGRAMS = dialogue.PROGRAMS
PAUSE = dialogue.PAUSE_TEXT.rstrip("\n")

try:
    from selenium import webdriver
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.chrome.service import Service as ChromeService
except ImportError:
    webdriver = None
    # Debian's python3-selenium belongs to Debian's own Python, which need
    # not be the python3 that runs the tests: run there instead.
    SYSTEM_PYTHON = "/usr/bin/python3"
    if (os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON)
            and not os.environ.get("WEB_PAGE_REEXECUTED")):
        os.environ["WEB_PAGE_REEXECUTED"] = "1"
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)


def browser_missing():
    if webdriver is None:
        return "Selenium is not installed (Debian's python3-selenium)"
    for program, package in (("chromium", "chromium"), ("chromedriver", "chromium-driver")):
        if not shutil.which(program):
            return f"{program} is not installed (Debian's {package})"
    return None


def typing_rows(path, count=3):
    """The first rows of a dialogue table that a person could type: printable
    text in lines, each ended by Enter, and nothing left open."""
    prompts, cases = dialogue.parse(path)
    rows = [c for c in cases if c.given.endswith("\n") and not c.keep_open
            and all(" " <= ch <= "~" or ch == "\n" for ch in c.given)]
    return prompts, rows[:count]


class Site:
    """The site, served on 127.0.0.1 until stopped."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".mjs": "text/javascript",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(OPTIONS.site)
        cls.profile = tempfile.TemporaryDirectory()
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--user-data-dir={cls.profile.name}",
                     "--window-size=1000,900"):
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium will not start as root without
        service = ChromeService(executable_path=shutil.which("chromedriver"))
        cls.driver = webdriver.Chrome(options=options, service=service)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.site.stop()
        cls.profile.cleanup()

    # ---- Helpers ------------------------------------------------------------

    def js(self, expression):
        return self.driver.execute_script(f"return {expression};")

    def until(self, condition, what, seconds=WAIT):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        self.fail(f"{what}: the program wrote {self.output()!r}; the terminal shows "
                  f"{self.screen()!r}")

    def output(self):
        return self.js("window.exercicios ? window.exercicios.output() : ''")

    def screen(self):
        return self.js("window.exercicios ? window.exercicios.screen() : ''")

    def choose(self, name):
        """Chooses the program in the list, as a person would."""
        self.driver.get(self.site.url)
        self.until(lambda: self.js("!!window.exercicios"), "the page did not start")
        self.driver.find_element(By.LINK_TEXT, name).click()
        self.until(lambda: self.js("window.exercicios.waiting()"), f"{name} did not wait to read")

    def keys(self, text):
        """Types text into the terminal key by key; a line end is Enter."""
        field = self.driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")
        for key in text:
            field.send_keys(Keys.ENTER if key == "\n" else key)

    def expect_output(self, wanted, what):
        self.until(lambda: self.output() == wanted, f"{what}: wanted {wanted!r}")

    # ---- Tests -----------------------------------------------------------------

    def test_every_program_writes_what_the_linux_build_writes(self):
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
                    self.until(lambda: not self.js("window.exercicios.running()"), "did not end")
                    self.assertIn("terminou", self.driver.find_element(By.ID, "status").text)

    def test_the_pause_takes_one_key_without_enter_or_echo(self):
        self.choose("monthname")
        self.keys("3\n")
        self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the pause")
        before = self.screen()
        self.keys("x")
        self.until(lambda: not self.js("window.exercicios.running()"), "one key did not end it")
        self.assertNotIn("x", self.screen()[len(before.rstrip()):], "the key was echoed")

    def test_backspace_corrects_a_typed_number(self):
        self.choose("weekday")
        self.keys("15/3/2009")
        self.keys(Keys.BACKSPACE)
        self.keys("8\n")
        self.expect_output("informe o dia, mes e ano \no dia da semana e sabado \n" + PAUSE,
                           "after the corrected date")
        self.assertIn("15/3/2008", self.screen())
        self.assertNotIn("15/3/2009", self.screen())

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

    def test_ctrl_d_ends_the_input(self):
        self.choose("gradeavg")
        self.keys("7 8\n")
        field = self.driver.find_element(By.CSS_SELECTOR, ".xterm-helper-textarea")
        field.send_keys(Keys.CONTROL, "d")
        self.expect_output("Informe 3 notas \nA media eh 5.00\n" + PAUSE, "the end of the input")

    def test_a_program_runs_again_and_another_is_chosen(self):
        self.choose("digitswap")
        self.keys("45\n")
        self.keys("k")
        self.until(lambda: self.driver.find_element(By.ID, "again").is_displayed(), "no way on")
        self.driver.find_element(By.ID, "again").click()
        self.until(lambda: self.js("window.exercicios.waiting()"), "did not run again")
        self.assertEqual(self.output(), "Informe um numero\n")
        self.keys("12\n")
        self.expect_output("Informe um numero\n21\n" + PAUSE, "the second run")
        self.keys("k")
        self.until(lambda: self.driver.find_element(By.ID, "other").is_displayed(), "no way on")
        if OPTIONS.screenshot:
            self.driver.save_screenshot(OPTIONS.screenshot)
        self.driver.find_element(By.ID, "other").click()
        self.until(lambda: self.driver.find_element(By.LINK_TEXT, "weekday").is_displayed(),
                   "the list did not come back")

    def test_every_control_is_reached_by_tab(self):
        self.driver.get(self.site.url)
        self.until(lambda: self.js("!!window.exercicios"), "the page did not start")
        reached = []
        body = self.driver.find_element(By.TAG_NAME, "body")
        for _ in range(len(PROGRAMS)):
            body.send_keys(Keys.TAB)
            reached.append(self.js("document.activeElement.textContent"))
            body = self.driver.switch_to.active_element
        self.assertEqual(reached, PROGRAMS)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--site", help="the site's folder")
    where.add_argument("--package", help="the CPackConfig.cmake that makes the site's .zip")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--cases", required=True)
    parser.add_argument("--screenshot")
    dialogue.Platform.add_options(parser)  # taken, and of no matter here
    OPTIONS = parser.parse_args()
    missing = browser_missing()
    if missing:
        print(f"skipped: {missing}")
        return dialogue.SKIPPED
    if not OPTIONS.package:
        return dialogue.unittest_main([WebPage])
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
        return dialogue.unittest_main([WebPage])


if __name__ == "__main__":
    sys.exit(main())
