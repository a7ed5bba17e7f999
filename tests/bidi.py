"""A WebDriver BiDi client of the smallest kind, over Debian's WebSocket
client (python3-websocket): Firefox speaks the protocol itself
(--remote-debugging-port), so that it is driven with nothing downloaded
and no geckodriver.

    firefox = Firefox()            # headless, with a profile of its own
    firefox.navigate("http://...")
    firefox.evaluate("document.title")
    firefox.keys(["a", "\\ue007"])   # WebDriver's key values, as Selenium's Keys
    firefox.close()
"""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

import websocket  # Debian's python3-websocket


class BiDiError(Exception):
    pass


class Firefox:
    """Headless Firefox (Debian's firefox-esr) on a profile of its own,
    driven over WebDriver BiDi."""

    PREFERENCES = {
        # Nothing but the page: no first-run pages, updates, telemetry or
        # other traffic of the browser's own.
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "browser.aboutwelcome.enabled": False,
        "datareporting.policy.dataSubmissionEnabled": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "app.update.disabledForTesting": True,
        "browser.safebrowsing.malware.enabled": False,
        "browser.safebrowsing.phishing.enabled": False,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "extensions.update.enabled": False,
        "browser.newtabpage.enabled": False,
        "remote.prefs.recommended": True,
    }

    @staticmethod
    def program():
        return shutil.which("firefox-esr") or shutil.which("firefox")

    def __init__(self, width=1000, height=900):
        self.profile = tempfile.TemporaryDirectory()
        with open(os.path.join(self.profile.name, "user.js"), "w") as f:
            for name, value in self.PREFERENCES.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [self.program(), "--headless", "--no-remote", "--profile", self.profile.name,
             f"--remote-debugging-port={port}", f"--width={width}", f"--height={height}",
             "about:blank"],
            stdout=self.log, stderr=subprocess.STDOUT, env={**os.environ, "MOZ_CRASHREPORTER_DISABLE": "1"})
        deadline = time.monotonic() + 60
        while True:
            try:
                self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}/session", timeout=60,
                                                      suppress_origin=True)
                break
            except (OSError, websocket.WebSocketException):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.log.seek(0)
                    raise BiDiError(f"Firefox did not start: {self.log.read().decode(errors='replace')}")
                time.sleep(0.2)
        self.next_id = 0
        self.command("session.new", {"capabilities": {}})
        self.context = self.command("browsingContext.getTree", {})["contexts"][0]["context"]

    def command(self, method, params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") != self.next_id:
                continue  # an event, which nothing here subscribed to
            if message.get("type") == "error":
                raise BiDiError(f"{method}: {message.get('error')}: {message.get('message')}")
            return message["result"]

    def navigate(self, url):
        self.command("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def evaluate(self, expression, user_activation=False):
        result = self.command("script.evaluate", {
            "expression": expression, "target": {"context": self.context}, "awaitPromise": True,
            "resultOwnership": "none", "userActivation": user_activation})
        if result.get("type") == "exception":
            raise BiDiError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return deserialize(result["result"])

    def keys(self, values):
        """Presses and lets go of each key in turn; a tuple is keys held
        together (a modifier and a key)."""
        actions = []
        for value in values:
            held = value if isinstance(value, tuple) else (value,)
            actions += [{"type": "keyDown", "value": v} for v in held]
            actions += [{"type": "keyUp", "value": v} for v in reversed(held)]
        self.command("input.performActions", {
            "context": self.context, "actions": [{"type": "key", "id": "keyboard", "actions": actions}]})

    def set_viewport(self, width, height):
        self.command("browsingContext.setViewport",
                     {"context": self.context, "viewport": {"width": width, "height": height}})

    def screenshot(self, path):
        data = self.command("browsingContext.captureScreenshot", {"context": self.context})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.command("session.end", {})
        except (OSError, BiDiError):
            pass
        self.ws.close()
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        self.profile.cleanup()


def deserialize(value):
    """A BiDi remote value as Python's."""
    kind = value.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return value["value"]
    if kind == "number":
        number = value["value"]
        return number if isinstance(number, (int, float)) else float(number)
    if kind == "array":
        return [deserialize(v) for v in value.get("value", [])]
    if kind == "object":
        return {k if isinstance(k, str) else deserialize(k): deserialize(v) for k, v in value.get("value", [])}
    return value.get("value")
