#!/usr/bin/env python3
"""The web site in real browsers, as people open it: served on 127.0.0.1 by
a server of the test's own (with the right media types, with none, with
application/octet-stream for everything, with a program missing, slow, or
a captive portal's page in its place, or gone altogether), and opened as a
file. Headless Chromium is driven through ChromeDriver and Selenium,
headless Firefox (Debian's firefox-esr) over WebDriver BiDi, which it
speaks itself (bidi.py), and WebKit (WebKitGTK's MiniBrowser, the engine of
Safari and of every browser on an iPhone) through WebKitWebDriver and
Selenium, under Xvfb.

Each program is chosen in the page and a few rows of its dialogue table are
typed into the page's console key by key; what the program wrote must be
what the Linux build writes for the same typing, and the console must show
it. Then the keys of a console: Tab, pasting by Ctrl+V, Shift+Insert and
the browser's Paste, the editing keys and the keys that type nothing, a
line wrapped on a phone's width and corrected across the wrap, Ctrl+D, the
pause's key, a tap, and what follows it. In Chromium also a phone's
keyboard, through the DevTools protocol under mobile emulation: keys of
keyCode 229 whose text comes later, text with no key event, compositions,
autocorrection, the last character and Enter at once; and the site offline
once visited, its manifest, and its accessibility tree.

    web_page.py --browser chromium|firefox|webkit --site SITE_DIR --cases CASES_DIR --sources TOP [--screenshot PNG]
    web_page.py --browser ... --package CPackConfig.cmake [--cpack CPACK] --cases CASES_DIR ...

With --package the site is the .zip that cpack makes of it, unpacked as
whoever downloads it would, and served from there.

Exits 77 (skipped) where the browser (or its driver, Selenium, Xvfb) is
missing.
"""

import argparse
import glob
import http.server
import json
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
    import bidi
except ImportError:
    webdriver = bidi = None
    # Debian's python3-selenium and python3-websocket belong to Debian's
    # own Python, which need not be the python3 that runs the tests: run
    # there instead.
    SYSTEM_PYTHON = "/usr/bin/python3"
    if (os.path.exists(SYSTEM_PYTHON)
            and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON)
            and not os.environ.get("WEB_PAGE_REEXECUTED")):
        os.environ["WEB_PAGE_REEXECUTED"] = "1"
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)


# ---- The browsers ----------------------------------------------------------


def put_on_clipboard_by_script(browser, text, test):
    """The clipboard written by the page's script, as a browser lets a
    script with user activation (or, for Chromium, a granted permission)."""
    browser.allow_clipboard(test.site.origin)
    written = browser.evaluate("navigator.clipboard.writeText(%s).then(() => 'written', (e) => String(e))"
                               % json.dumps(text), user_activation=True)
    test.assertEqual(written, "written", "the clipboard could not be written")


def not_installed(programs):
    """Why a browser cannot run here: the first of the (program, Debian
    package) pairs whose program is not on the PATH; None when all are."""
    for program, package in programs:
        if not shutil.which(program):
            return f"{program} is not installed (Debian's {package})"
    return None


class SeleniumBrowser:
    """What the page's tests ask of a browser driven through Selenium: open
    a page, evaluate an expression, press keys, size the viewport, take a
    screenshot."""

    # The ways of pasting where the browser runs: Ctrl+V, Shift+Insert (on
    # a PC), and the browser's own Paste.
    pastes = ("ctrl+v", "shift+insert", "menu")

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

    def click(self, selector):
        """A click of the mouse on the element, brought into view first."""
        element = self.driver.find_element("css selector", selector)
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
        ActionChains(self.driver).move_to_element(element).click().perform()

    def new_tab(self):
        self.driver.switch_to.new_window("tab")

    def screenshot(self, path):
        self.driver.save_screenshot(path)


class Chromium(SeleniumBrowser):
    """Headless Chromium through ChromeDriver, and its DevTools protocol."""

    @staticmethod
    def missing():
        if webdriver is None:
            return "Selenium is not installed (Debian's python3-selenium)"
        return not_installed([("chromium", "chromium"), ("chromedriver", "chromium-driver")])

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
        self.cdp("Emulation.setFocusEmulationEnabled", {"enabled": True})

    put_on_clipboard = put_on_clipboard_by_script

    def cdp(self, method, params=None):
        return self.driver.execute_cdp_cmd(method, params or {})

    def set_viewport(self, width, height):
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})

    def allow_clipboard(self, origin):
        self.cdp("Browser.grantPermissions", {
            "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})

    def close(self):
        self.driver.quit()
        self.profile.cleanup()


class Firefox(bidi.Firefox if bidi else object):
    pastes = SeleniumBrowser.pastes

    @staticmethod
    def missing():
        if bidi is None:
            return "the WebSocket client is not installed (Debian's python3-websocket)"
        return None if bidi.Firefox.program() else "Firefox is not installed (Debian's firefox-esr)"

    def allow_clipboard(self, origin):
        pass  # a script given user activation may write it

    put_on_clipboard = put_on_clipboard_by_script

    def new_tab(self):
        self.context = self.command("browsingContext.create", {"type": "tab"})["context"]

    def click(self, selector):
        box = self.evaluate(f"(() => {{ const e = document.querySelector({json.dumps(selector)});"
                            " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        self.command("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "mouse", "actions": [
                {"type": "pointerMove", "x": int(box[0]), "y": int(box[1])},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})


class WebKit(SeleniumBrowser):
    """WebKitGTK's MiniBrowser through WebKitWebDriver, on an Xvfb display of
    its own."""

    BROWSER = "/usr/lib/*/webkit2gtk-4.1/MiniBrowser"
    # Safari's Macs, iPhones and iPads have no Insert key, nor does
    # WebKitGTK take it from the driver.
    pastes = ("ctrl+v", "menu")

    @staticmethod
    def missing():
        if webdriver is None:
            return "Selenium is not installed (Debian's python3-selenium)"
        if not shutil.which("WebKitWebDriver") or not glob.glob(WebKit.BROWSER):
            return "WebKitGTK's driver is not installed (Debian's webkit2gtk-driver)"
        return not_installed([("Xvfb", "xvfb"), ("xclip", "xclip")])

    def __init__(self):
        self.display = Xvfb()
        from selenium.webdriver.webkitgtk.options import Options
        options = Options()
        options.binary_location = glob.glob(self.BROWSER)[0]
        options.add_argument("--automation")
        self.driver = webdriver.WebKitGTK(executable_path=shutil.which("WebKitWebDriver"),
                                          options=options)
        self.set_viewport(1000, 900)

    def set_viewport(self, width, height):
        # The window's size, and so the viewport's, as WebDriver sets it.
        self.driver.set_window_rect(width=width, height=height)

    def put_on_clipboard(self, text, test):
        """The X display's clipboard, written as another program writes it:
        WebKit lets no script write it."""
        self.stop_clipboard()
        self.clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"],
                                          stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
        self.clipboard.stdin.write(text.encode())
        self.clipboard.stdin.close()
        test.until(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                                          timeout=WAIT).stdout == text.encode(),
                   "xclip did not take the clipboard")

    def stop_clipboard(self):
        if getattr(self, "clipboard", None):
            self.clipboard.kill()
            self.clipboard.wait()

    def close(self):
        self.driver.quit()
        self.stop_clipboard()
        self.display.stop()


class Xvfb:
    """An X display of its own, for a browser that has no headless mode."""

    def __init__(self):
        self.process = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                         "-nolisten", "tcp"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        number = self.process.stdout.readline().decode().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = f":{number}"

    def stop(self):
        self.process.terminate()
        self.process.wait()


BROWSERS = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}


# ---- The servers -------------------------------------------------------


class Site:
    """The site, served on 127.0.0.1 until stopped: with the media types a
    host should send ("right"), with none ("none"), or with
    application/octet-stream for every file but the page ("octet-stream");
    with some files missing (404), held back for a while, or a captive
    portal's page in their place. Its service worker is served only where
    asked for (offline): every other test sees the network as it is. It
    keeps what was asked for and how it was answered."""

    TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
             ".css": "text/css", ".wasm": "application/wasm", ".txt": "text/plain",
             ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json"}

    def __init__(self, folder, media_types="right", offline=False):
        self.folder = folder
        self.media_types = media_types
        self.missing = set() if offline else {"/sw.js"}
        self.portal = set()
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
                if path in site.portal:
                    page = b"<!DOCTYPE html><title>Wi-Fi</title><p>Entre para usar a rede.</p>"
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(page)))
                    self.end_headers()
                    self.wfile.write(page)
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
        return [(path, code) for path, code in self.requests[since:]
                if code >= 400 and path != "/sw.js"]


def program_file(name, kind):
    """The site's path of a program's file (kind "wasm" or "js")."""
    found = glob.glob(os.path.join(OPTIONS.site, "programs", f"{name}-*.{kind}"))
    assert len(found) == 1, found
    return "/programs/" + os.path.basename(found[0])


# ---- The tests ---------------------------------------------------------------


class PageTest(unittest.TestCase):
    """What every test of the page needs: a browser and the site served."""

    Browser = None
    site_options = {}

    @classmethod
    def setUpClass(cls):
        cls.site = Site(OPTIONS.site, **cls.site_options)
        cls.browser = cls.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.stop()

    def js(self, expression, **options):
        return self.browser.evaluate(expression, **options)

    def until(self, condition, what, seconds=WAIT):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        self.fail(f"{what}: the program wrote {self.output()!r}; the console shows "
                  f"{self.screen()!r}; the page says {self.status()!r}")

    def output(self):
        return self.js("window.exercicios && exercicios.output ? exercicios.output() : ''")

    def screen(self):
        return self.js("window.exercicios && exercicios.screen ? exercicios.screen() : ''")

    def rows(self):
        return self.js("exercicios.rows()")

    def status(self):
        return self.js("document.getElementById('status') ? document.getElementById('status').textContent : ''")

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

    def focus_console(self):
        self.js("document.getElementById('line').focus()")

    def in_console(self):
        return self.js("document.activeElement === document.getElementById('line')")

    def keys(self, *values):
        """Types into the console key by key: a character of text is its key
        (a line end is Enter), a key value from above is that key, and a
        tuple is keys held together."""
        self.focus_console()
        pressed = []
        for value in values:
            if isinstance(value, tuple) or len(value) == 1 or value[0] >= "\ue000":
                pressed.append(value)
            else:
                pressed += [ENTER if ch == "\n" else ch for ch in value]
        self.browser.keys([ENTER if v == "\n" else v for v in pressed])

    def expect_output(self, wanted, what):
        self.until(lambda: self.output() == wanted, f"{what}: wanted {wanted!r}")

    def finish(self):
        """Ends the pause with a key and waits for the program's end."""
        self.keys("k")
        self.until(lambda: not self.running(), "one key did not end the pause")


class WebPage(PageTest):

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

    def test_the_pause_takes_one_key_without_enter_or_echo_or_a_tap(self):
        for how in ("key", "tap"):
            with self.subTest(how=how):
                self.choose("monthname")
                self.keys("3\n")
                self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the pause")
                before = self.screen()
                if how == "key":
                    self.keys("x")
                else:
                    self.browser.click("#console")
                self.until(lambda: not self.running(), f"one {how} did not end it")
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
                self.assertTrue(self.in_console(), "the focus left the console")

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

    def test_ctrl_d_hands_a_typed_line_over_and_it_stays_one_line_at_any_width(self):
        self.choose("sumfour")
        self.keys("1 2", (CONTROL, "d"))
        time.sleep(SETTLE)
        self.assertEqual(self.output(), "Informe 4 numeros inteiros ", "the read did not wait")
        self.keys(" 3 4")
        prompt = "Informe 4 numeros inteiros "
        self.assertEqual(self.rows()[0].rstrip(), prompt + "1 2 3 4")
        self.browser.set_viewport(360, 740)
        try:
            self.until(lambda: "".join(self.rows()) == prompt + "1 2 3 4",
                       "the narrow console does not show the line as one")
            self.keys("\n")
            self.expect_output(prompt + "A soma eh 10\n" + PAUSE, "the sum")
        finally:
            self.browser.set_viewport(1000, 900)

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
            ("sumfour", ("12", LEFT, LEFT, RIGHT, RIGHT, "3 1 1 1\n"), "123 1 1 1",
             "Informe 4 numeros inteiros A soma eh 126\n"),
            ("monthname", ("1", UP, DOWN, F1, ESCAPE, PAGE_UP, "2\n"), "12",
             "informe um numero de um mes qualquer \nDezembro \n"),
        ]
        for name, typed, line, wanted in rows:
            with self.subTest(program=name, line=line):
                self.choose(name)
                self.keys(*typed)
                self.expect_output(wanted + PAUSE, "after the edited line")
                self.assertTrue(any(row.endswith(line) for row in self.screen().split("\n")[:2]),
                                f"the screen does not show what was read: {self.screen()!r}")

    def test_tab_is_typed_into_the_line_to_the_consoles_next_tab_stop(self):
        for how in ("keys",) + self.browser.pastes:
            with self.subTest(how=how):
                self.choose("gradeavg")
                self.type_or_paste("7\t8\t6\n", how)
                self.expect_output("Informe 3 notas \nA media eh 7.00\n" + PAUSE, "the mean")
                self.assertEqual(self.screen().split("\n")[1], "7       8       6",
                                 "the Tabs are not shown as they are read")
        # After a prompt of 27 columns, on its row: the console's tab stops.
        self.choose("sumfour")
        self.keys("1", TAB, "2", TAB, "3 4\n")
        self.expect_output("Informe 4 numeros inteiros A soma eh 10\n" + PAUSE, "the sum")
        self.assertEqual(self.screen().split("\n")[0], "Informe 4 numeros inteiros 1    2       3 4")

    def type_or_paste(self, text, how):
        """Types text key by key (a Tab as the Tab key), or pastes it: by
        Ctrl+V or Shift+Insert from the clipboard, or as the browser's own
        Paste (its menu) does, by a paste event at the console."""
        if how == "keys":
            self.keys(*[TAB if ch == "\t" else ch for ch in text])
            return
        self.focus_console()
        if how == "menu":
            # The event's data as Chromium and WebKit take it (clipboardData)
            # and as Firefox does (dataType and data).
            self.js("(() => { const data = new DataTransfer(); data.setData('text/plain', %s);"
                    " document.getElementById('line').dispatchEvent(new ClipboardEvent('paste', {"
                    "clipboardData: data, dataType: 'text/plain', data: %s, bubbles: true,"
                    " cancelable: true})); })()" % (json.dumps(text), json.dumps(text)))
            return
        self.browser.put_on_clipboard(text, self)
        self.focus_console()
        self.browser.keys([(CONTROL, "v") if how == "ctrl+v" else (SHIFT, INSERT)])

    def test_every_way_of_pasting_types_what_is_pasted(self):
        for how in self.browser.pastes:
            with self.subTest(how=how):
                self.choose("weightedavg")
                self.type_or_paste("7 8 9\n1 2 3\n", how)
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
            self.assertLess(columns, 60, "the console is wider than a phone")
            # A number that straddles the end of the row, taken back across
            # it with Backspace and typed on.
            spaces = " " * (columns - len(prompt) - 3)
            self.keys(spaces + "1234567", *([BACKSPACE] * 5), "9 1 1 1\n")
            self.expect_output(prompt + "A soma eh 132\n" + PAUSE, "the sum")
            rows = self.rows()
            result = next(i for i, row in enumerate(rows) if row.startswith("A soma eh"))
            self.assertEqual("".join(rows[:result]).rstrip(), prompt + spaces + "129 1 1 1",
                             "the screen does not show what was read")
            self.assert_fits_the_phone()
            # Every program's longest lines break at a space.
            for name in PROGRAMS:
                prompts, rows = typing_rows(os.path.join(OPTIONS.cases, f"{name}.txt"), count=1)
                with self.subTest(program=name):
                    self.choose(name)
                    self.keys(rows[0].given)
                    wanted = "".join(prompts) + rows[0].printed + PAUSE
                    self.expect_output(wanted, "the dialogue")
                    shown = self.rows()
                    self.assertTrue(all(len(row.rstrip()) <= columns for row in shown), shown)
                    self.assertEqual(" ".join(shown).split(), words_shown(prompts, rows[0]),
                                     "a word was broken across rows")
                    self.assert_fits_the_phone()
        finally:
            self.browser.set_viewport(1000, 900)

    def test_a_prompt_that_exactly_fills_a_row_leaves_no_empty_row(self):
        for name, typed in (("fixedraise", "1000\n"), ("monthname", "3\n")):
            prompt = dialogue.parse(os.path.join(OPTIONS.cases, f"{name}.txt"))[0][0].rstrip()
            with self.subTest(program=name):
                self.width_for(len(prompt), name)
                self.keys(typed)
                self.until(lambda: self.output().endswith(PAUSE), "no pause")
                rows = self.rows()
                self.assertEqual([rows[0].rstrip(), rows[1]], [prompt, typed.rstrip()], rows)

    def width_for(self, columns, name):
        """Chooses the program with the console narrowed until it is
        `columns` wide (the console's width, since a browser's window may
        not be as narrow as a phone's)."""
        self.choose(name)
        self.js("document.getElementById('console').style.width = "
                f"'calc({columns}ch + 0.8rem + 0.5px)'")
        self.assertEqual(self.js("exercicios.columns()"), columns, "the console is not so wide")

    def test_a_line_being_typed_is_laid_out_again_when_the_width_changes(self):
        self.choose("sumfour")
        prompt = "Informe 4 numeros inteiros "
        typed = "1000" + " " * 40 + "2000 3000" + " " * 30 + "4"
        self.keys(typed, LEFT, LEFT)
        self.browser.set_viewport(360, 740)
        try:
            self.until(lambda: self.js("exercicios.columns()") < 60, "the console did not narrow")
            self.until(lambda: "".join(self.rows()).rstrip() == prompt + typed,
                       "the narrow screen does not show the line as typed")
            self.keys("9", END, "\n")
            self.expect_output(prompt + "A soma eh 6009\n" + PAUSE, "the sum")  # 1000, 2000, 3000 and 9
        finally:
            self.browser.set_viewport(1000, 900)

    def assert_fits_the_phone(self):
        width = self.js("[document.documentElement.scrollWidth, document.documentElement.clientWidth]")
        self.assertLessEqual(width[0], width[1], "the page scrolls sideways")

    def slow_program(self, name, seconds=1.5):
        """The program's file held back for a while, in both its forms."""
        paths = [program_file(name, kind) for kind in ("wasm", "js")]
        self.site.slow.update({path: seconds for path in paths})
        self.addCleanup(lambda: [self.site.slow.pop(path, None) for path in paths])

    def test_keys_typed_before_the_program_arrives_are_kept_for_it(self):
        self.slow_program("monthname")
        self.choose("monthname", wait=False)
        self.keys("3\n")
        self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the answer")

    def test_what_the_program_writes_goes_above_a_line_being_typed(self):
        # The weights' line half typed when the second prompt comes.
        self.slow_program("weightedavg")
        self.choose("weightedavg", wait=False)
        self.keys("7 8 9\n1 2")
        self.expect_output("Informe as 3 notas \nInforme os 3 pesos \n", "the second prompt")
        # The line handed over before the program came, as a console shows
        # it, then the prompts, and the half-typed line below them.
        self.assertEqual(self.screen().split("\n"), ["7 8 9", "Informe as 3 notas",
                                                     "Informe os 3 pesos", "1 2"])
        self.keys(" 3\n")
        self.expect_output("Informe as 3 notas \nInforme os 3 pesos \nA media ponderada eh 8.33\n"
                           + PAUSE, "the result")

    def test_what_was_typed_before_the_pause_leaves_the_screen(self):
        self.slow_program("weekday")
        self.choose("weekday", wait=False)
        self.keys("15/3/2008\nabc")
        self.expect_output("informe o dia, mes e ano \no dia da semana e sabado \n" + PAUSE, "the pause")
        self.until(lambda: "abc" not in self.screen(), "the line typed before the pause is still shown")
        self.assertEqual(self.js("document.getElementById('line').textContent"), "")
        self.finish()

    def test_a_program_that_cannot_be_fetched_says_so_and_is_fetched_again(self):
        missing = program_file("weekday", "wasm")
        self.site.missing.add(missing)
        self.choose("weekday", wait=False)
        self.until(lambda: "Não foi possível" in self.status(), "no word of the failure")
        self.site.missing.discard(missing)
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

    def test_a_program_file_that_holds_no_program_says_it_could_not_load(self):
        # A captive portal's page in place of the program, over http and
        # opened as a file (where the page loads the script form).
        portal = program_file("taxcalc", "wasm")
        self.site.portal.add(portal)
        try:
            self.choose("taxcalc", wait=False)
            self.until(lambda: "Não foi possível" in self.status(), "no word of the failure")
        finally:
            self.site.portal.discard(portal)
        with tempfile.TemporaryDirectory() as copy:
            shutil.copytree(OPTIONS.site, copy, dirs_exist_ok=True)
            with open(os.path.join(copy, program_file("taxcalc", "js").lstrip("/")), "w") as f:
                f.write("document.title = 'Wi-Fi';\n")
            self.choose("taxcalc", url="file://" + os.path.join(copy, "index.html"), wait=False)
            self.until(lambda: "Não foi possível" in self.status(), "no word of the failure")

    def test_the_page_works_from_a_host_that_sends_no_media_types(self):
        for media_types in ("none", "octet-stream"):
            with self.subTest(media_types=media_types):
                site = Site(OPTIONS.site, media_types)
                try:
                    self.choose("monthname", url=site.url)
                    self.keys("3\n")
                    self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the answer")
                    self.assertTrue(self.js("getComputedStyle(document.getElementById('console'))"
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

    def test_every_control_is_reached_by_tab_and_esc_then_tab_leaves_the_console(self):
        self.open()
        reached = []
        self.js("document.activeElement.blur()")
        for _ in range(len(PROGRAMS)):
            self.browser.keys([TAB])
            reached.append(self.js("document.activeElement.textContent"))
        self.assertEqual(reached, PROGRAMS)
        self.choose("monthname")
        self.keys(TAB)
        self.assertTrue(self.in_console(), "Tab left the console while the program reads")
        self.browser.keys([ESCAPE, TAB])
        self.assertFalse(self.in_console(), "Esc and Tab did not leave the console")
        self.assertIn("Esc", self.js("document.getElementById('keys').textContent"))


class ProgramSource(PageTest):
    """Each program's own source beside its console ("Ver o código"), as the
    build compiled it, and the frame's header under it."""

    def open_code(self):
        self.browser.click("#show-code")
        self.until(lambda: self.js("!document.getElementById('code').hidden && "
                                   "document.querySelector('#code-main .line') !== null"), "no code shown")

    def shown(self, block):
        return self.js(f"[document.getElementById({json.dumps(block)}).getAttribute('aria-label'),"
                       f" document.getElementById({json.dumps(block)}).textContent]")

    def test_each_programs_source_is_shown_as_the_build_compiles_it(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.choose(name)
                self.open_code()
                self.assertTrue(self.in_console(), "opening the code took the focus from the console")
                file, text = self.shown("code-main")
                self.assertTrue(file.endswith(f"/{name}/{name}.cpp"), file)
                with open(os.path.join(OPTIONS.sources, file), encoding="utf-8") as f:
                    self.assertEqual(text, f.read(), "the code shown is not the file's")
                self.browser.click("#show-code")  # closed again, for the next program
        self.open_code()
        self.browser.click("#show-frame")
        file, text = self.shown("code-frame")
        with open(os.path.join(OPTIONS.sources, "frame", "console.h"), encoding="utf-8") as f:
            self.assertEqual((file, text), ("frame/console.h", f.read()))

    def test_the_code_changes_nothing_of_the_program_and_fits_a_phone(self):
        self.browser.set_viewport(320, 700)
        try:
            self.choose("weightedavg")
            self.keys("7 8 9\n")
            self.expect_output("Informe as 3 notas \nInforme os 3 pesos \n", "the second prompt")
            self.open_code()
            self.browser.click("#show-frame")
            self.assertTrue(self.in_console(), "the code took the focus from the console")
            self.assertTrue(self.running() and self.js("exercicios.waiting()"), "the program did not wait on")
            width = self.js("[document.documentElement.scrollWidth, document.documentElement.clientWidth]")
            self.assertLessEqual(width[0], width[1], "the page scrolls sideways")
            self.keys("1 2 3\n")
            self.expect_output("Informe as 3 notas \nInforme os 3 pesos \nA media ponderada eh 8.33\n"
                               + PAUSE, "the result")
            self.browser.click("#show-code")
            self.assertTrue(self.running(), "closing the code ended the pause")
            self.finish()
        finally:
            self.browser.set_viewport(1000, 900)

    def test_the_sources_weigh_their_files_and_little_more(self):
        with open(os.path.join(OPTIONS.site, "sources.js"), encoding="utf-8") as f:
            sources = json.loads(f.read().removeprefix("exercicios.sources(").rstrip().removesuffix(");"))
        files = sum(os.path.getsize(os.path.join(OPTIONS.sources, s["file"])) for s in sources.values())
        size = os.path.getsize(os.path.join(OPTIONS.site, "sources.js"))
        self.assertLessEqual(size, files + 300 * len(sources), f"{size} bytes for {files} of sources")


class PhoneKeyboard(PageTest):
    """A phone's keyboard, as Chromium's DevTools protocol sends it under
    mobile emulation: what the page hands the program is what the field
    held at Enter."""

    def setUp(self):
        self.browser.cdp("Emulation.setDeviceMetricsOverride", {
            "width": 412, "height": 839, "deviceScaleFactor": 2.625, "mobile": True})
        self.browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.addCleanup(self.browser.cdp, "Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.addCleanup(self.browser.cdp, "Emulation.clearDeviceMetricsOverride")

    def key(self, kind, code, key, text=None):
        params = {"type": kind, "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code, "key": key}
        if text is not None:
            params["text"] = text
        self.browser.cdp("Input.dispatchKeyEvent", params)

    def key_229(self):
        """A key as an Android keyboard sends it: keyCode 229, no text."""
        self.key("rawKeyDown", 229, "Unidentified")
        self.key("keyUp", 229, "Unidentified")

    def enter(self):
        self.key("keyDown", 13, "Enter", "\r")
        self.key("keyUp", 13, "Enter")

    def insert(self, text):
        self.browser.cdp("Input.insertText", {"text": text})

    def compose(self, text):
        self.browser.cdp("Input.imeSetComposition", {"text": text, "selectionStart": len(text),
                                                      "selectionEnd": len(text)})

    def replace_word(self, old, new):
        """Autocorrection: the word just typed selected and replaced."""
        self.js("(() => { const line = document.getElementById('line');"
                f" const at = line.value.lastIndexOf({json.dumps(old)});"
                f" line.setSelectionRange(at, at + {len(old)}); }})()")
        self.insert(new)

    def run_row(self, name, typing, printed, wait=True):
        """Chooses the program, types as `typing` does, and checks the
        output against the Linux build's for the same line."""
        prompts = dialogue.parse(os.path.join(OPTIONS.cases, f"{name}.txt"))[0]
        self.choose(name)
        self.focus_console()
        typing()
        self.expect_output("".join(prompts) + printed + PAUSE, "the answer")

    def test_a_phones_keyboard_types_exactly(self):
        def slowly_229(text):
            for ch in text:
                self.key_229()
                time.sleep(0.01)
                self.insert(ch)

        rows = [
            ("the last digit and Enter at once", "digitswap",
             lambda: (self.insert("4"), self.insert("5"), self.enter()), "54\n"),
            ("keys of keyCode 229, their text a moment later", "weekday",
             lambda: (slowly_229("15/3/2008"), self.enter()), "o dia da semana e sabado \n"),
            ("text with no key event", "weekday",
             lambda: (self.insert("15/3/2008"), self.enter()), "o dia da semana e sabado \n"),
            ("a word replaced by autocorrection", "digitswap",
             lambda: (self.insert("44"), self.replace_word("44", "45"), self.enter()), "54\n"),
            ("a number replaced by autocorrection", "monthname",
             lambda: (self.insert("5"), self.replace_word("5", "3"), self.enter()), "Marco \n"),
            ("a composition updated and committed", "weekday",
             lambda: (self.compose("1"), self.compose("15"), self.compose("15/3"),
                      self.compose("15/3/2008"), self.insert("15/3/2008"), self.enter()),
             "o dia da semana e sabado \n"),
            ("a composition cancelled", "monthname",
             lambda: (self.compose("9"), self.compose(""), self.insert("3"), self.enter()), "Marco \n"),
            ("a composition with Backspace in it", "digitswap",
             lambda: (self.compose("455"), self.compose("45"), self.insert("45"), self.enter()), "54\n"),
        ]
        for what, name, typing, printed in rows:
            with self.subTest(what):
                self.run_row(name, typing, printed)
        with self.subTest("raisepct, each number ended at once"):
            self.run_row("raisepct", lambda: (self.insert("1000"), self.enter(), self.insert("10"),
                                              self.enter()),
                         "O valor do aumento eh  100.00\nO novo salario eh 1100.00\n")

    def test_at_the_pause_a_tap_enter_or_text_of_a_phone_ends_it(self):
        for how in ("tap", "enter", "text", "key 229"):
            with self.subTest(how=how):
                self.choose("monthname")
                self.focus_console()
                self.insert("3")
                self.enter()
                self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the pause")
                if how == "tap":
                    box = self.js("(() => { const r = document.getElementById('console')"
                                  ".getBoundingClientRect(); return [r.x + 20, r.y + 20]; })()")
                    point = [{"x": box[0], "y": box[1]}]
                    self.browser.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
                    self.browser.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
                elif how == "enter":
                    self.enter()
                elif how == "text":
                    self.insert("x")
                else:
                    self.key_229()
                    self.insert("x")
                self.until(lambda: not self.running(), f"a {how} did not end the pause")
                self.assertEqual(self.output(), "informe um numero de um mes qualquer \nMarco \n"
                                 + PAUSE + "\n")
                self.assertNotIn("x", self.screen())


class Accessibility(PageTest):
    """What a screen reader finds, from Chromium's accessibility tree: the
    line to type in is named in Portuguese, and what the program wrote is
    in the tree once; and no violation that axe-core finds, in every state
    of the page."""

    def test_the_line_is_named_in_portuguese_and_the_output_is_there_once(self):
        self.choose("weekday")
        self.keys("15/3/2008\n")
        self.expect_output("informe o dia, mes e ano \no dia da semana e sabado \n" + PAUSE, "the pause")
        tree = self.browser.cdp("Accessibility.getFullAXTree")["nodes"]
        named = [(n.get("role", {}).get("value"), n.get("name", {}).get("value")) for n in tree
                 if not n.get("ignored")]
        self.assertIn(("textbox", "Linha a digitar"), named)
        self.assertIn(("log", "Console do programa"), named)
        text = [n.get("name", {}).get("value", "") for n in tree if not n.get("ignored")
                and n.get("role", {}).get("value") in ("StaticText", "text")]
        self.assertEqual(sum("o dia da semana e sabado" in t for t in text), 1, text)
        self.assertFalse([n for n in tree if not n.get("ignored")
                          and n.get("role", {}).get("value") == "listitem"
                          and not n.get("name", {}).get("value") and not n.get("childIds")],
                         "an empty list item")

    def violations(self):
        if not self.js("!!window.axe"):
            with open(OPTIONS.axe, encoding="utf-8") as f:
                self.js(f"(() => {{ {f.read()}\n}})(), true")
        return self.js("axe.run(document, {resultTypes: ['violations']}).then((r) => r.violations"
                       ".map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`))")

    def test_axe_core_finds_no_violation(self):
        def at_360():
            self.browser.set_viewport(360, 740)
            self.choose("sumfour")

        def code_open():
            self.choose("gradeavg")
            self.browser.click("#show-code")
            self.until(lambda: self.js("!!document.querySelector('#code-main .line')"), "no code")
            self.browser.click("#show-frame")

        states = [
            ("the list", lambda: self.open()),
            ("a program running", lambda: self.choose("weekday")),
            ("the pause", lambda: (self.keys("15/3/2008\n"),
                                   self.until(lambda: self.output().endswith(PAUSE), "no pause"))),
            ("the end", self.finish),
            ("a phone's width", at_360),
            ("the code open", code_open),
        ]
        try:
            for state, reach in states:
                with self.subTest(state):
                    reach()
                    self.assertEqual(self.violations(), [])
        finally:
            self.browser.set_viewport(1000, 900)


class Offline(PageTest):
    """The site served with its service worker: once visited, the list and
    every program work with the network gone, after a reload and in a new
    tab, and a new version replaces the old one whole."""

    site_options = {"offline": True}

    def wait_for_the_worker(self):
        self.until(lambda: self.js("!!navigator.serviceWorker.controller"),
                   "no service worker took the page", seconds=60)

    def test_once_visited_every_program_works_with_the_network_gone(self):
        self.choose("digitswap")
        self.keys("45\n")
        self.finish()
        self.wait_for_the_worker()
        self.site.stop()
        try:
            for how in ("reload", "new tab"):
                with self.subTest(how=how):
                    if how == "new tab":
                        self.browser.new_tab()
                    for name, typed, printed in (("netpay", "1000\n", "Valor da gratificacao"),
                                                 ("fixedraise", "1000\n", "1250.00")):
                        self.choose(name, url=self.site.url)
                        self.keys(typed)
                        self.until(lambda: printed in self.output(), f"{name} did not run offline")
                        self.finish()
        finally:
            self.site.start()

    def test_a_new_version_replaces_the_old_one_whole(self):
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, "site")
            shutil.copytree(OPTIONS.site, folder)
            site = Site(folder, offline=True)
            try:
                self.choose("monthname", url=site.url)
                self.keys("3\n")
                self.finish()
                self.wait_for_the_worker()
                old = self.js("exercicios.version")
                new_version(folder, "monthname")
                self.open(site.url)  # the new page, its worker installed meanwhile
                self.until(lambda: self.js("exercicios.version") != old, "the new page did not come")
                self.until(lambda: self.js("caches.keys().then((k) => k.join(' '))") ==
                           f"exercicios-{self.js('exercicios.version')}",
                           "the old version's files are kept")
                site.stop()
                self.choose("monthname", url=site.url)
                self.assertEqual(self.js("exercicios.version"), self.js("exercicios.version"))
                self.keys("12\n")
                self.expect_output("informe um numero de um mes qualquer \nDezembro \n" + PAUSE,
                                   "the new version's program offline")
            finally:
                site.stop()

    def test_the_manifest_makes_it_installable(self):
        self.open()
        self.wait_for_the_worker()
        self.until(lambda: self.js("!!document.querySelector('link[rel=manifest]')"), "no manifest")
        manifest = self.js("fetch('manifest.webmanifest').then((r) => r.json())")
        self.assertEqual((manifest["name"], manifest["lang"], manifest["display"]),
                         ("Exercícios de lógica", "pt-BR", "standalone"))
        self.assertTrue(self.js("fetch('icon.svg').then((r) => r.ok)"), "no icon")
        if isinstance(self.browser, Chromium):
            errors = self.browser.cdp("Page.getInstallabilityErrors")["installabilityErrors"]
            self.assertEqual(errors, [], "Chromium would not install the site")


def new_version(folder, name):
    """Makes the site in folder another version of itself: the program's
    file named afresh, and the page and the service worker saying so."""
    old = os.path.basename(glob.glob(os.path.join(folder, "programs", f"{name}-*.wasm"))[0])[:-5]
    new = f"{name}-{'f' * (len(old) - len(name) - 1)}"
    for kind in ("wasm", "js"):
        os.rename(os.path.join(folder, "programs", f"{old}.{kind}"),
                  os.path.join(folder, "programs", f"{new}.{kind}"))
    for page in ("index.html", "sw.js"):
        path = os.path.join(folder, page)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new).replace('"version":"', '"version":"new-')
                    .replace("const version = '", "const version = 'new-"))


def axe_core(locked, cache):
    """axe-core's script, installed by npm into cache as locked pins it
    (once: again only when the lock changes)."""
    npm = shutil.which("npm")
    if not npm:
        raise FileNotFoundError("npm, which installs axe-core, is not installed (Debian's npm)")
    script = os.path.join(cache, "node_modules", "axe-core", "axe.min.js")
    lock = os.path.join(locked, "package-lock.json")
    kept = os.path.join(cache, "package-lock.json")
    if not (os.path.exists(script) and os.path.exists(kept)
            and open(kept, "rb").read() == open(lock, "rb").read()):
        os.makedirs(cache, exist_ok=True)
        for name in ("package.json", "package-lock.json"):
            shutil.copy(os.path.join(locked, name), cache)
        subprocess.run([npm, "ci", "--prefix", cache, "--ignore-scripts", "--no-audit", "--no-fund"],
                       check=True, stdout=subprocess.DEVNULL)
    return script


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


# What each browser runs: the phone's keyboard needs Chromium's DevTools
# protocol; the service worker runs in Chromium and Firefox. With --axe,
# only the accessibility of the page, in Chromium.
TESTS = {"chromium": [WebPage, ProgramSource, PhoneKeyboard, Offline],
         "firefox": [WebPage, ProgramSource, Offline], "webkit": [WebPage, ProgramSource]}


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--browser", choices=sorted(BROWSERS), required=True)
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--site", help="the site's folder")
    where.add_argument("--package", help="the CPackConfig.cmake that makes the site's .zip")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--cases", required=True)
    parser.add_argument("--sources", required=True, help="the source tree, whose files the page shows")
    parser.add_argument("--screenshot")
    parser.add_argument("--axe", help="the folder whose package-lock.json pins axe-core: run only the "
                        "accessibility tests, with axe-core installed from there by npm")
    parser.add_argument("--axe-cache", help="where npm installs axe-core, once")
    dialogue.Platform.add_options(parser)  # taken, and of no matter here
    OPTIONS = parser.parse_args()
    browser = BROWSERS[OPTIONS.browser]
    missing = browser.missing()
    if missing:
        print(f"skipped: {missing}")
        return dialogue.SKIPPED
    kinds = [Accessibility] if OPTIONS.axe else TESTS[OPTIONS.browser]
    if OPTIONS.axe:
        try:
            OPTIONS.axe = axe_core(OPTIONS.axe, OPTIONS.axe_cache)
        except FileNotFoundError as e:
            print(f"skipped: {e}")
            return dialogue.SKIPPED
    tests = [type(f"{kind.__name__}In{OPTIONS.browser.capitalize()}", (kind,), {"Browser": browser})
             for kind in kinds]
    if not OPTIONS.package:
        return dialogue.unittest_main(tests)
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
        return dialogue.unittest_main(tests)


if __name__ == "__main__":
    sys.exit(main())
