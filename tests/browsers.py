"""The browsers the page's tests drive, and the static server they are
served the site by: a module, not a test (web_page.py, bench/web_load.py).

Headless Chromium is driven through ChromeDriver and Selenium, headless
Firefox (Debian's firefox-esr) over WebDriver BiDi, which it speaks itself
(bidi.py), and WebKit (WebKitGTK's MiniBrowser, the engine of Safari and
of every browser on an iPhone) through WebKitWebDriver and Selenium, under
Xvfb of its own. Nothing is downloaded: each is Debian's, and missing()
says which package is not installed.
"""

import glob
import inspect
import http.server
import json
import os
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from harness import WAIT

# WebDriver's values of the keys that type no character, as Selenium's Keys.
TAB, ENTER, BACKSPACE, ESCAPE = "\ue004", "\ue007", "\ue003", "\ue00c"
LEFT, UP, RIGHT, DOWN = "\ue012", "\ue013", "\ue014", "\ue015"
HOME, END, DELETE, INSERT, PAGE_UP = "\ue011", "\ue010", "\ue017", "\ue016", "\ue00e"
SHIFT, CONTROL, ALT, META, RIGHT_ALT, F1 = "\ue008", "\ue009", "\ue00a", "\ue03d", "\ue052", "\ue031"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service as ChromeService
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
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
        os.environ["WEB_PAGE_REEXECUTED"] = "1"  # the script that imports this, once more
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)


# ---- The browsers ----------------------------------------------------------

def put_on_clipboard_by_script(browser, text, test):
    """The clipboard written by the page's script, as a browser lets a
    script with user activation (or, for Chromium, a granted permission)."""
    browser.allow_clipboard(test.site.origin)
    written = browser.evaluate("navigator.clipboard.writeText(%s).then(() => 'written', (e) => String(e))"
                               % json.dumps(text), user_activation=True)
    test.assertEqual(written, "written", "the clipboard could not be written")


def point_of(browser, selector, across, down):
    """The point of the element, brought into view first, at the fractions
    of its width and height from its top left corner, in the viewport."""
    box = browser.evaluate(f"(() => {{ const e = document.querySelector({json.dumps(selector)});"
                           " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                           f" return [r.x + r.width * {across}, r.y + r.height * {down}]; }})()")
    return int(box[0]), int(box[1])


def open_files_as_allowed():
    """A browser and its driver hold many files open: they may have as many
    as the hard limit allows, not only the soft limit of 1,024 that a
    desktop login gives (they inherit the limit)."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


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

    def click_at(self, selector, across, down):
        """A click of the mouse on the element at a point of it, given as
        the fractions of its width and height from its top left corner."""
        x, y = point_of(self, selector, across, down)
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(x, y).click()
        actions.perform()

    def hold(self, key):
        """Presses key and keeps it down, until let_go."""
        ActionChains(self.driver).key_down(key).perform()

    def let_go(self, key):
        ActionChains(self.driver).key_up(key).perform()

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

    def hold(self, key):
        """Presses key and keeps it down, until let_go."""
        self.command("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": key}]}]})

    def let_go(self, key):
        self.command("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": [{"type": "keyUp", "value": key}]}]})

    def click(self, selector):
        self.click_at(selector, 0.5, 0.5)

    def click_at(self, selector, across, down):
        x, y = point_of(self, selector, across, down)
        self.command("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "mouse", "actions": [
                {"type": "pointerMove", "x": x, "y": y},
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
        # One connection for every command: WebKitWebDriver leaves each
        # connection a client closes open on its side, one more open file
        # a command, until it can open none.
        driver = shutil.which("WebKitWebDriver")
        if "service" in inspect.signature(webdriver.WebKitGTK).parameters:
            # Selenium 4.10 and newer (Debian 13): the driver's path is its
            # service's, and one connection serves every command already.
            from selenium.webdriver.webkitgtk.service import Service
            self.driver = webdriver.WebKitGTK(options=options, service=Service(executable_path=driver))
        else:
            self.driver = webdriver.WebKitGTK(executable_path=driver, options=options, keep_alive=True)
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
    with Cache-Control: no-store, or with no Cache-Control (cache_control
    False, as python3 -m http.server, which sends Last-Modified);
    with some files missing (404), held back for a while, or a captive
    portal's page in their place. Its service worker is served only where
    asked for (offline): every other test sees the network as it is. It
    keeps what was asked for and how it was answered."""

    TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
             ".css": "text/css", ".wasm": "application/wasm", ".txt": "text/plain",
             ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json"}

    def __init__(self, folder, media_types="right", offline=False, cache_control=True):
        self.folder = folder
        self.media_types = media_types
        self.cache_control = cache_control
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
                # The folder served now: a connection kept open serves many
                # requests, and a test may put another version in its place.
                self.directory = site.folder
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
                # network does, not the browser's cache; or, as a plain
                # static host, with the time each file was changed and no
                # word of how long a copy stays fresh, which the browser
                # then guesses.
                if site.cache_control:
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
