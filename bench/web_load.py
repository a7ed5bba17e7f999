#!/usr/bin/env python3
"""How long the web page takes to come on a slow phone link: the list of
programs, and the first prompt of weekday opened by its address
(index.html#weekday), each from a cold browser (a profile of its own, no
cache), on a link of 1.6 Mbit/s down, 750 kbit/s up and 150 ms of latency,
with the processor 4 times slower, from a host that does not compress (the
test's own server, Python's), as Chromium's DevTools protocol emulates
them.

    bench/web_load.py [SITE_DIR] [--runs N]    (default: build/web/web/site, 5 runs)

Prints the bytes of the page and of each program, and for each the median
and the range of its runs, against the goal: the list within 0.7 s, the
first prompt within 1.0 s. A benchmark, not a test: it reports and exits 0
once it has measured; it needs Chromium, ChromeDriver and Selenium.
"""

import argparse
import functools
import glob
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    if os.path.realpath(sys.executable) != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("bench/web_load.py needs Selenium (Debian's python3-selenium)")

GOALS = {"list": 0.7, "first prompt": 1.0}
# When each moment came, in seconds from the start of the navigation, as the
# page is drawn: the list of its programs (drawn at once, whatever their
# number), the prompt in the console.
WATCH = """
window.__moments = {};
const seen = (name, ok) => {
  if (!(name in window.__moments) && ok())
    requestAnimationFrame(() => { window.__moments[name] = performance.now() / 1000; });
};
new MutationObserver(() => {
  seen('list', () => document.querySelectorAll('#programs li').length > 0 && !document.getElementById('choose').hidden);
  seen('first prompt', () => (document.getElementById('screen') || {}).textContent?.includes('informe o dia'));
}).observe(document, { childList: true, subtree: true, characterData: true });
"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def one_run(url, moment):
    profile = tempfile.TemporaryDirectory()
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile.name}", "--window-size=412,839"):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(options=options, service=Service(shutil.which("chromedriver")))
    try:
        cdp = driver.execute_cdp_cmd
        cdp("Network.enable", {})
        cdp("Network.setCacheDisabled", {"cacheDisabled": True})
        cdp("Network.emulateNetworkConditions", {"offline": False, "latency": 150,
                                                 "downloadThroughput": 1_600_000 / 8,
                                                 "uploadThroughput": 750_000 / 8})
        cdp("Emulation.setCPUThrottlingRate", {"rate": 4})
        cdp("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
        driver.get(url)
        driver.set_script_timeout(60)
        return driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            f"const look = () => ({moment!r} in window.__moments) ? done(window.__moments[{moment!r}])"
            " : setTimeout(look, 20); look();")
    finally:
        driver.quit()
        profile.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default=os.path.join(SOURCE, "build", "web", "web", "site"))
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if not os.path.exists(os.path.join(options.site, "index.html")):
        sys.exit(f"no site in {options.site}: build the web preset first")

    print(f"page (index.html): {os.path.getsize(os.path.join(options.site, 'index.html'))} bytes")
    for path in sorted(glob.glob(os.path.join(options.site, "programs", "*.wasm"))):
        print(f"  {os.path.basename(path)}: {os.path.getsize(path)} bytes")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=options.site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Each run has a browser profile of its own: a first visit, cold.
    origin = f"http://127.0.0.1:{server.server_address[1]}/"
    print(f"\n| moment | median s | fastest s | slowest s | goal s | |\n|---|---:|---:|---:|---:|---|")
    for moment, url in (("list", origin), ("first prompt", origin + "#weekday")):
        times = [one_run(url, moment) for _ in range(options.runs)]
        median = statistics.median(times)
        print(f"| {moment} | {median:.2f} | {min(times):.2f} | {max(times):.2f} | {GOALS[moment]:.1f} |"
              f" {'within' if median < GOALS[moment] else 'over'} |")
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
