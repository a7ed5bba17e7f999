#!/usr/bin/env python3
"""The web site in real browsers, as people open it: served on 127.0.0.1 by
a server of the test's own (with the right media types, with none, with
application/octet-stream for everything, with a program missing, slow, or
a captive portal's page in its place, or gone altogether), and opened as a
file, in headless Chromium, headless Firefox and WebKit (browsers.py has
how each is driven). What a test asks of the page it brings with it
(page_hooks.js).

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

    web_page.py --browser chromium|firefox|webkit --site SITE_DIR --programs programs.json --sources TOP [--screenshot PNG]
    web_page.py --browser ... --package CPackConfig.cmake [--cpack CPACK] --programs programs.json ...

With --package the site is the .zip that cpack makes of it, unpacked as
whoever downloads it would, and served from there.

Exits 77 (skipped) where the browser (or its driver, Selenium, Xvfb) is
missing.
"""

import argparse
import glob
import json
import re
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import browsers
import harness
from browsers import (ALT, BACKSPACE, BROWSERS, CONTROL, DELETE, DOWN, END, ENTER, ESCAPE, F1, HOME,
                      INSERT, LEFT, META, PAGE_UP, RIGHT, RIGHT_ALT, SHIFT, TAB, UP, Chromium, Site)
from harness import SETTLE, WAIT

OPTIONS = None
PROGRAMS = None  # the programs, in their order (programs.json)
PAUSE = harness.PAUSE_TEXT.rstrip("\n")
# What the tests ask of the page, brought into each page they open.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_hooks.js"),
          encoding="utf-8") as hooks:
    PAGE_HOOKS = hooks.read()


def cases_of(name):
    """The path of a program's dialogue table."""
    return next(p["cases"] for p in harness.programs(OPTIONS.programs) if p["name"] == name)

def program_file(name, kind):
    """The site's path of a program's file (kind "wasm" or "js")."""
    found = [f for f in glob.glob(os.path.join(OPTIONS.site, "programs", f"{name}-*.{kind}"))
             if not f.endswith(".steps.js")]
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
        """The value of expression in the page, with the tests' hooks there
        as pageTest (page_hooks.js), brought again into a page that the page
        itself replaced (a reload it made: Firefox may keep the window's
        pageTest of the page before)."""
        return self.browser.evaluate(
            f"(() => {{ if (!window.pageTest || window.pageTestOf !== document) {{ {PAGE_HOOKS}\n"
            f" window.pageTestOf = document; }} return ({expression}); }})()", **options)

    def until(self, condition, what, seconds=WAIT):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        try:
            shown = (f"the program wrote {self.output()!r}; the console shows {self.screen()!r}; "
                     f"the page says {self.status()!r}")
        except Exception as e:  # a page being replaced, say
            shown = f"the page could not be read: {str(e)[-300:]}"
        self.fail(f"{what}: {shown}")

    def output(self):
        return self.js("document.getElementById('screen') ? pageTest.output() : ''")

    def screen(self):
        return self.js("document.getElementById('console') ? pageTest.screen() : ''")

    def rows(self):
        return self.js("pageTest.rows()")

    def status(self):
        return self.js("document.getElementById('status') ? document.getElementById('status').textContent : ''")

    def running(self):
        return self.js("pageTest.running()")

    def open(self, url=None):
        self.browser.navigate(url or self.site.url)
        self.until(lambda: self.js("!!window.exercicios"), "the page did not start")

    def choose(self, name, url=None, wait=True):
        """Chooses the program in the list, as a person would."""
        self.open(url)
        self.js(f"document.querySelector('a[href=\"#{name}\"]').click()")
        if wait:
            self.until(lambda: self.js("pageTest.waiting()"), f"{name} did not wait to read")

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

    def waits(self):
        """What the console waits for: "line", at the pause "quiet" (the
        moment of quiet, when a key does not count) and then "key"; or ""."""
        return self.js("pageTest.waits()")

    def at_the_pause(self):
        """Waits until the pause takes its key: the keyboard has been quiet
        a moment after the result."""
        self.until(lambda: self.waits() == "key", "the pause never took a key")

    def finish(self):
        """Ends the pause with a key and waits for the program's end."""
        self.at_the_pause()
        self.keys("k")
        self.until(lambda: not self.running(), "one key did not end the pause")


class WebPage(PageTest):

    def test_every_program_writes_what_the_linux_build_writes(self):
        requests_before = len(self.site.requests)
        for name in PROGRAMS:
            prompts, rows = typing_rows(cases_of(name))
            for row in rows:
                with self.subTest(program=name, typed=row.given):
                    self.choose(name)
                    self.keys(row.given)
                    wanted = "".join(prompts) + row.printed + PAUSE
                    self.expect_output(wanted, "before the key")
                    self.until(lambda: PAUSE.strip() in self.screen(), "the pause is not shown")
                    for line in (row.printed + "".join(prompts)).splitlines():
                        self.assertIn(line.rstrip(), self.screen())
                    self.at_the_pause()
                    self.keys("k")
                    self.expect_output(wanted + "\n", "after the key")
                    self.until(lambda: not self.running(), "did not end")
                    self.assertIn("terminou", self.status())
        self.assertEqual(self.site.failed(requests_before), [], "requests that failed (a favicon?)")

    def test_the_pause_takes_one_key_without_enter_or_echo_or_a_tap(self):
        # A key once the keyboard has been quiet a moment; a tap, a
        # deliberate act, at once.
        for how in ("key", "tap"):
            with self.subTest(how=how):
                self.choose("monthname")
                self.keys("3\n")
                self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the pause")
                before = self.screen()
                if how == "key":
                    self.at_the_pause()
                    self.keys("x")
                else:
                    self.browser.click("#console")
                self.until(lambda: not self.running(), f"one {how} did not end it")
                self.assertNotIn("x", self.screen()[len(before.rstrip()):], "the key was echoed")

    def test_keys_typed_right_after_the_result_do_not_end_the_pause_nor_reach_a_button(self):
        # A second Enter right after the line's, keys typed on, a key held
        # down (its repeats), and a key pressed before the result and still
        # held: none ends the pause, which takes a key pressed once the
        # keyboard has been quiet a moment; nothing reaches a button, and
        # the focus stays in the console.
        rows = [("a second Enter", lambda: self.keys(ENTER)),
                ("keys typed on", lambda: self.keys("k", "k", "k")),
                ("a key held down", lambda: [self.dispatch_key("k", "KeyK") for _ in range(12)]),
                ("a key held since before the result", None)]
        for what, after in rows:
            with self.subTest(what):
                self.choose("monthname")
                wanted = "informe um numero de um mes qualquer \nMarco \n" + PAUSE
                if after is None:
                    self.keys("3")
                    self.focus_console()
                    self.browser.hold("a")  # pressed before the result, typed into the line
                    self.keys("\n")
                    self.expect_output(wanted, "the pause")
                    self.at_the_pause()
                    # Pressed again, as a keyboard whose browser marks no
                    # repeat would: still the key held since before.
                    self.dispatch_key("a", "KeyA", repeat=False)
                    time.sleep(SETTLE)
                    self.assertTrue(self.running(), "a key held since before the result ended the pause")
                    self.browser.let_go("a")
                else:
                    self.keys("3\n")
                    after()
                    self.expect_output(wanted, "the pause")
                time.sleep(SETTLE)
                self.assertTrue(self.running(), f"{what} ended the pause")
                self.assertEqual(self.output(), wanted)
                self.finish()
                time.sleep(SETTLE)
                self.assertEqual(self.output(), wanted + "\n", "the program ran again")
                self.assertIn("terminou", self.status())
                self.assertTrue(self.in_console(), "the focus left the console")

    def test_the_moment_of_quiet_lasts_its_time_and_keys_typed_on_do_not_hold_it_for_ever(self):
        # Timed by the page's own clock, the keys dispatched by the page
        # itself every 0.1 s from the moment the pause begins (so that a
        # loaded machine only makes them later, never the moment shorter):
        # with nothing typed the moment lasts the frame's quiet_ms; with
        # keys typed on, it ends at its longest wait all the same, and a
        # key then ends the pause; the line's Enter held down, its repeats
        # every 0.1 s for 4 s, never ends it.
        with open(os.path.join(OPTIONS.sources, "frame", "quiet_keyboard.h"), encoding="utf-8") as f:
            header = f.read()
        quiet, longest = (int(re.search(rf"\b{name} = (\d+);", header)[1])
                          for name in ("quiet_ms", "quiet_longest_ms"))
        for typing in ("nothing", "keys every 0.1 s", "Enter held down"):
            with self.subTest(typing=typing):
                self.choose("monthname")
                self.js("""(() => {
                  const box = document.getElementById('console'), line = document.getElementById('line');
                  const t = window.quietTimes = {quiet: null, key: null, keys: 0};
                  const typing = %s;
                  new MutationObserver(() => {
                    const waits = box.dataset.waits;
                    if (waits === 'quiet' && t.quiet === null) {
                      t.quiet = performance.now();
                      if (typing === 'nothing')
                        return;
                      t.timer = setInterval(() => {
                        if (++t.keys > 40)
                          return clearInterval(t.timer);
                        const pressed = typing === 'keys every 0.1 s';  // and let go
                        line.dispatchEvent(new KeyboardEvent('keydown', pressed
                          ? {key: 'k', code: 'KeyK', bubbles: true, cancelable: true}
                          : {key: 'Enter', code: 'Enter', repeat: true, bubbles: true, cancelable: true}));
                        if (pressed)
                          line.dispatchEvent(new KeyboardEvent('keyup', {key: 'k', code: 'KeyK', bubbles: true}));
                      }, 100);
                    }
                    if (waits === 'key' && t.key === null)
                      t.key = {at: performance.now(), keys: t.keys};
                  }).observe(box, {attributes: true, attributeFilter: ['data-waits']});
                })()""" % json.dumps(typing))
                self.keys("3\n")
                self.until(lambda: self.js("window.quietTimes.key !== null"), "the moment never ended")
                times = self.js("window.quietTimes")
                lasted = times["key"]["at"] - times["quiet"]
                if typing == "nothing":
                    self.assertGreaterEqual(lasted, quiet - 1, "the moment of quiet was short")
                    self.finish()
                elif typing == "keys every 0.1 s":
                    self.assertGreaterEqual(lasted, longest - 1, "the moment ended before its longest wait")
                    self.assertLess(times["key"]["keys"], 40, "the moment lasted as long as the keys")
                    self.until(lambda: not self.running(), "a key after the longest wait did not end the pause")
                else:
                    self.until(lambda: self.js("window.quietTimes.keys > 40"), "the repeats did not come")
                    self.assertTrue(self.running(), "a key's repeats ended the pause")
                    self.finish()
                self.assertEqual(self.output(), "informe um numero de um mes qualquer \nMarco \n" + PAUSE + "\n")

    def dispatch_key(self, key, code, repeat=True):
        """A key's keydown at the console, as a key held down makes them
        (repeat), or as a press that nothing marks as a repeat."""
        self.js("document.getElementById('line').dispatchEvent(new KeyboardEvent('keydown', "
                f"{{key: {json.dumps(key)}, code: {json.dumps(code)}, repeat: {json.dumps(repeat)},"
                " bubbles: true, cancelable: true}))")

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
            columns = self.js("pageTest.columns()")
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
                prompts, rows = typing_rows(cases_of(name), count=1)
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
            prompt = harness.parse(cases_of(name))[0][0].rstrip()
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
        self.assertEqual(self.js("pageTest.columns()"), columns, "the console is not so wide")

    def test_a_line_being_typed_is_laid_out_again_when_the_width_changes(self):
        self.choose("sumfour")
        prompt = "Informe 4 numeros inteiros "
        typed = "1000" + " " * 40 + "2000 3000" + " " * 30 + "4"
        self.keys(typed, LEFT, LEFT)
        self.browser.set_viewport(360, 740)
        try:
            self.until(lambda: self.js("pageTest.columns()") < 60, "the console did not narrow")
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
        self.until(lambda: self.js("pageTest.waiting()"), "weekday was not fetched again")
        # The network gone after the list came, and back.
        self.open()
        self.site.stop()
        try:
            self.js("document.querySelector('a[href=\"#netpay\"]').click()")
            self.until(lambda: "Não foi possível" in self.status(), "no word of the failure")
        finally:
            self.site.start()
        self.js("document.getElementById('again').click()")
        self.until(lambda: self.js("pageTest.waiting()"), "netpay was not fetched again")
        # On a phone, its keyboard open: the word and the button in view.
        self.site.missing.add(missing)
        self.addCleanup(self.site.missing.discard, missing)
        try:
            self.browser.set_viewport(320, 300)
            self.open()
            self.until(lambda: self.js("innerHeight") <= 300, "the window did not take a phone's size")
            self.js("document.querySelector('a[href=\"#weekday\"]').click()")
            self.until(lambda: "Não foi possível" in self.status(), "no word of the failure")
            self.until(lambda: self.in_view("#status") and self.in_view("#again"),
                       "the failure or Tentar de novo is not in view")
        finally:
            self.browser.set_viewport(1000, 900)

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

    def test_a_tab_left_open_across_a_new_version_offers_to_load_it(self):
        self.open()
        with tempfile.TemporaryDirectory() as scratch:
            # The new version: another page, and its programs under other names.
            newer = os.path.join(scratch, "site")
            shutil.copytree(OPTIONS.site, newer)
            with open(os.path.join(newer, "index.html"), encoding="utf-8") as f:
                page = f.read()
            version = json.loads(page.split('id="site">', 1)[1].split("</script>", 1)[0])["version"]
            for old in glob.glob(os.path.join(newer, "programs", "*")):
                name = os.path.basename(old)
                renamed = name.replace("-", "-0", 1)
                os.rename(old, os.path.join(newer, "programs", renamed))
                page = page.replace(name.split(".")[0], renamed.split(".")[0])
            page = page.replace(f'"version":"{version}"', '"version":"000000000000"')
            with open(os.path.join(newer, "index.html"), "w", encoding="utf-8") as f:
                f.write(page)
            old_folder, self.site.folder = self.site.folder, newer
            try:
                self.js("document.querySelector('a[href=\"#taxcalc\"]').click()")
                self.until(lambda: "nova versão" in self.status(), "no word of a new version")
                self.assertEqual(self.js("document.getElementById('again').textContent"),
                                 "Carregar a nova versão")
                self.browser.click("#again")

                def version():
                    try:  # the old page may be on its way out
                        return self.js("JSON.parse(document.getElementById('site').textContent).version")
                    except Exception:
                        return None
                self.until(lambda: version() == "000000000000", "the new version did not load")
                self.until(lambda: self.js("pageTest.waiting()"), "the new version did not run the program")
                self.keys("1500\n")
                self.expect_output("Informe o salario base \nValor do imposto =>  150.00\n"
                                   "Salario a receber => 1400.00\n" + PAUSE, "the new version's run")
                self.finish()
            finally:
                self.site.folder = old_folder

    def test_a_program_named_by_the_address_runs_as_the_page_opens(self):
        for url in (self.site.url, "file://" + os.path.abspath(os.path.join(OPTIONS.site, "index.html"))):
            with self.subTest(url=url):
                self.browser.navigate("about:blank")
                self.browser.navigate(url + "#digitswap")
                self.until(lambda: self.js("pageTest.waiting()"),
                           "the program named did not start")
                self.keys("45\n")
                self.expect_output("Informe um numero\n54\n" + PAUSE, "the number")
                self.finish()

    def test_a_program_runs_again_and_another_is_chosen(self):
        self.choose("digitswap")
        self.keys("45\n")
        self.finish()
        self.js("document.getElementById('again').click()")
        self.until(lambda: self.js("pageTest.waiting()"), "did not run again")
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

    def test_a_click_on_the_console_keeps_the_line_typed_and_its_caret_at_its_end(self):
        # On the prompt (where the line lies over the log's last row) and
        # below it, in the console: the line is not changed, and typing goes
        # on at its end.
        for where, at in (("#line", (0.01, 0.5)), ("#console", (0.02, 0.95))):
            with self.subTest(where=where):
                self.choose("weekday")
                self.keys("15/3")
                self.browser.click_at(where, *at)
                self.assertTrue(self.in_console(), "the click took the focus from the console")
                self.assertEqual(self.js("[pageTest.line(), document.getElementById('line').selectionStart,"
                                         " document.getElementById('line').selectionEnd]"), ["15/3", 4, 4])
                self.keys("/2008\n")
                self.expect_output("informe o dia, mes e ano \no dia da semana e sabado \n" + PAUSE,
                                   "the date typed on after the click")

    def test_a_modifier_key_alone_does_not_end_the_pause(self):
        self.choose("monthname")
        self.keys("3\n")
        self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the pause")
        self.at_the_pause()
        modifiers = [SHIFT, CONTROL, ALT, META, RIGHT_ALT]
        for key in modifiers:
            self.keys(key)
        if isinstance(self.browser, Chromium):
            for key, code in (("AltGraph", "AltRight"), ("CapsLock", "CapsLock"), ("Meta", "MetaLeft")):
                for kind in ("rawKeyDown", "keyUp"):
                    self.browser.cdp("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code})
        time.sleep(SETTLE)
        self.assertTrue(self.running(), "a modifier key alone ended the pause")
        self.finish()

    def test_a_paste_without_a_line_end_stays_in_the_line_until_enter(self):
        for how in self.browser.pastes:
            with self.subTest(how=how):
                self.choose("weekday")
                self.type_or_paste("15/3/200", how)
                self.until(lambda: self.js("pageTest.line()") == "15/3/200", "the paste is not in the line")
                time.sleep(SETTLE)
                self.assertEqual(self.output(), "informe o dia, mes e ano \n", "the paste was handed over")
                self.keys(BACKSPACE, "08\n")
                self.expect_output("informe o dia, mes e ano \no dia da semana e sabado \n" + PAUSE,
                                   "the pasted line, edited")

    def test_ctrl_d_ends_the_input_whatever_the_case_of_the_letter(self):
        for keys in ((CONTROL, "D"), (CONTROL, SHIFT, "d"), (CONTROL, SHIFT, "D")):
            with self.subTest(keys=keys):
                self.choose("gradeavg")
                self.keys("7 8\n", keys)
                self.expect_output("Informe 3 notas \nA media eh 5.00\n" + PAUSE, "the end of the input")

    def test_once_the_program_has_ended_the_line_takes_no_typing(self):
        self.choose("digitswap")
        self.keys("45\n")
        self.finish()
        self.assertTrue(self.js("document.getElementById('line').readOnly"),
                        "the line can still be typed in (a phone's keyboard would open)")
        self.keys("12")
        self.assertEqual(self.js("pageTest.line()"), "")

    def test_a_line_typed_for_the_next_program_goes_to_it_alone(self):
        # A program left waiting at its read (for the list, or for another
        # program named by the address), and one chosen and left before it
        # arrived: none takes the line typed for the one chosen next.
        for how in ("left waiting", "left before it arrived", "left waiting, the next named by the address"):
            with self.subTest(how=how):
                if how == "left before it arrived":
                    self.slow_program("weekday", seconds=3)
                    self.choose("weekday", wait=False)
                else:
                    self.choose("weekday")
                if how.endswith("by the address"):
                    self.js("location.hash = '#monthname'")
                else:
                    self.js("location.hash = ''")
                    self.until(lambda: self.js("!document.getElementById('choose').hidden"), "no list")
                    self.js("document.querySelector('a[href=\"#monthname\"]').click()")
                self.until(lambda: self.js("pageTest.waiting()"), "monthname did not wait to read")
                self.keys("3\n")
                wanted = "informe um numero de um mes qualquer \nMarco \n" + PAUSE
                self.expect_output(wanted, "monthname's answer")
                time.sleep(3 + SETTLE if how == "left before it arrived" else SETTLE)
                self.assertEqual(self.output(), wanted, "another program wrote in the console")
                self.assertEqual(self.js("document.getElementById('run-title').textContent"), "monthname")
                self.finish()

    def test_the_pages_texts_show_as_written(self):
        self.open()
        text = self.js("document.getElementById('choose').textContent")
        for written in ('"uname -m" diz x86_64', '10% sobre um salário', 'exercicios_1.0.0_armel.deb'):
            self.assertIn(written, text)
        for entity in ("&quot;", "&amp;", "&lt;", "&gt;", "&#"):
            self.assertNotIn(entity, text)

    def test_keys_typed_with_the_code_in_the_focus_go_to_the_console(self):
        # A click in the code moves the focus there; what is typed next goes
        # on in the console, the focus with it, at a read and at the pause.
        self.choose("weekday")
        self.keys("15/")
        self.browser.click("#show-code")
        self.until(lambda: self.js("!!document.querySelector('#code-main .line')"), "no code shown")
        self.browser.click("#code-main")
        self.assertFalse(self.in_console())
        self.browser.keys(["3", "/", "2", "0", "0", "8", ENTER])
        self.expect_output("informe o dia, mes e ano \no dia da semana e sabado \n" + PAUSE,
                           "the date typed on in the code")
        self.assertTrue(self.in_console(), "the focus did not come back to the console")
        self.browser.click("#code-main")
        self.at_the_pause()
        self.browser.keys(["k"])
        self.until(lambda: not self.running(), "a key typed in the code did not end the pause")
        # The code's own keys stay the code's: its text can be selected and
        # copied there.
        self.browser.click("#code-main")
        self.js("getSelection().selectAllChildren(document.querySelector('#code-main .line'))")
        self.browser.keys([(CONTROL, "c")])
        self.assertFalse(self.in_console(), "Ctrl+C in the code moved the focus")
        self.assertNotEqual(self.js("String(getSelection())"), "", "the selection in the code was lost")
        self.browser.click("#show-code")

    def test_the_end_is_in_view_on_a_phone_and_the_code_shows_whole_lines(self):
        # 320 and 360 px wide, the keyboard closed and open (what it leaves
        # of the window): the word that the program ended and the button to
        # run it again are in view. At a desktop's width, the code beside
        # the console shows its lines whole, and the console keeps its room.
        try:
            for width, height in ((320, 640), (360, 740), (320, 300), (360, 400)):
                with self.subTest(width=width, height=height):
                    self.browser.set_viewport(width, height)
                    self.choose("netpay")
                    self.keys("1000\n")
                    self.finish()
                    self.until(lambda: self.in_view("#status") and self.in_view("#again"),
                               "the end is not in view")
            self.browser.set_viewport(1280, 900)
            self.choose("weightedavg")
            self.browser.click("#show-code")
            self.until(lambda: self.js("!!document.querySelector('#code-main .line')"), "no code shown")
            self.assertTrue(self.js("(() => { const c = document.getElementById('code-main');"
                                    " return c.scrollWidth <= c.clientWidth; })()"),
                            "the code's lines are cut")
            self.assertGreaterEqual(self.js("pageTest.columns()"), 60, "the console has no room")
            self.browser.click("#show-code")
        finally:
            self.browser.set_viewport(1000, 900)

    def in_view(self, selector):
        return self.js(f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
                       ".getBoundingClientRect(); const v = window.visualViewport;"
                       " const top = v ? v.offsetTop : 0, height = v ? v.height : innerHeight;"
                       " return r.height > 0 && r.top >= top && r.bottom <= top + height; })()")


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
            self.assertTrue(self.running() and self.js("pageTest.waiting()"), "the program did not wait on")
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

    def test_with_the_code_open_another_program_shows_its_own(self):
        self.choose("gradeavg")
        self.open_code()
        self.assertTrue(self.shown("code-main")[0].endswith("/gradeavg/gradeavg.cpp"))
        self.js("location.hash = '#netpay'")
        self.until(lambda: self.shown("code-main")[0].endswith("/netpay/netpay.cpp"),
                   "the code shown is not the program's chosen")
        self.browser.click("#show-code")

    def test_sources_that_could_not_be_fetched_are_fetched_the_next_time(self):
        self.site.missing.add("/sources.js")
        try:
            self.choose("taxcalc")
            self.browser.click("#show-code")
            self.until(lambda: "Não foi possível" in self.js("document.getElementById('code-main').textContent"),
                       "no word of the failure")
            self.browser.click("#show-code")
        finally:
            self.site.missing.discard("/sources.js")
        self.open_code()
        self.assertTrue(self.shown("code-main")[0].endswith("/taxcalc/taxcalc.cpp"),
                        "the sources were not fetched again")
        self.browser.click("#show-code")


class StepByStep(PageTest):
    """"Passo a passo": a program's source run one line at a time, the line
    about to run marked, and the desk check of its variables."""

    def seen(self):
        """What the step shows: the line marked, the table's rows, what
        the buttons allow."""
        return self.js("""[
          [...document.querySelectorAll('#code-main .line')].findIndex((l) =>
            l.getAttribute('aria-current') === 'step') + 1,
          document.querySelectorAll('#code-main [aria-current]').length,
          [...document.querySelectorAll('#desk-table tbody tr')].map((r) =>
            [...r.cells].map((c) => c.textContent)),
          document.getElementById('step-back')?.disabled ?? true,
          document.getElementById('step-next')?.disabled ?? true]""")

    def start_steps(self, name):
        self.choose(name)
        self.browser.click("#show-code")
        self.until(lambda: self.js("document.querySelector('#code-main .line') !== null"), "no code")
        self.browser.click("#step-mode")
        self.until(lambda: self.seen()[0] > 0, "no line marked")

    def step_forward(self, typing, what):
        """Steps to the end, typing each line when the program reads;
        returns what each step showed."""
        shown = [self.seen()]
        lines = typing.split("\n")[:-1]

        def moved(before):
            self.until(lambda: self.seen() != before or self.js("pageTest.waiting()") or
                       self.waits() == "key" or not self.running(), f"{what}: the step did not move")

        for _ in range(200):
            now = self.seen()
            if now != shown[-1]:
                shown.append(now)
            if self.js("pageTest.waiting()") and lines:
                self.keys(lines.pop(0) + "\n")
                self.until(lambda: self.js("document.getElementById('line').value === ''"),
                           f"{what}: the line typed was not handed over")
            elif self.waits() == "key":
                self.keys("k")
                self.until(lambda: self.waits() != "key", f"{what}: the pause did not end")
            elif not self.running() and now[4]:
                return shown
            else:
                self.browser.click("#step-next")
                moved(now)
        self.fail(f"{what}: no end after 200 steps: {shown[-3:]}")

    def test_steps_forward_back_and_forward_again_show_the_same_rows(self):
        for name, typing, width in (("taxcalc", "1500\n", 1000), ("weekday", "7/9/2008\n", 360),
                                    ("gradeavg", "7\n8\n9\n", 360)):
            with self.subTest(program=name, width=width):
                if width != 1000:
                    self.browser.set_viewport(width, 740)
                try:
                    self.start_steps(name)
                    forward = self.step_forward(typing, name)
                    self.assertTrue(all(s[1] <= 1 for s in forward), "more than one line marked")
                    self.assertGreater(len(forward[-1][2]), 0, "no row in the desk check")
                    # The output is the program's own, byte for byte.
                    prompts, cases = harness.parse(cases_of(name))
                    printed = next(c.printed for c in cases if c.given == typing)
                    self.assertEqual(self.output(), "".join(prompts) + printed + PAUSE + "\n")
                    back = [forward[-1]]
                    while not self.seen()[3]:
                        self.browser.click("#step-back")
                        back.append(self.seen())
                    self.assertEqual([s[:3] for s in back], [s[:3] for s in reversed(forward)],
                                     "going back did not show the steps made")
                    again = [self.seen()]
                    while not self.seen()[4]:
                        self.browser.click("#step-next")
                        again.append(self.seen())
                    self.assertEqual([s[:3] for s in again], [s[:3] for s in forward],
                                     "forward again did not show the same steps")
                    width_now = self.js("[document.documentElement.scrollWidth, "
                                        "document.documentElement.clientWidth]")
                    self.assertLessEqual(width_now[0], width_now[1], "the page scrolls sideways")
                    self.browser.click("#show-code")
                finally:
                    self.browser.set_viewport(1000, 900)

    def test_steps_show_a_value_not_yet_set_and_one_a_read_did_not_take(self):
        self.start_steps("netpay")
        for _ in range(2):
            self.browser.click("#step-next")
        self.until(lambda: self.js("pageTest.waiting()"), "the read did not wait")
        self.keys("abc\n")
        # What a screen reader hears of the step: what changed, and the line.
        said = "sal = 0, não lido. Linha 14: grat = to_float(ext(sal) * 5 / 100);"
        self.until(lambda: self.js("document.getElementById('step-said').textContent") == said,
                   "the step after the read is not said")
        self.assertEqual(self.js("document.getElementById('step-said').getAttribute('aria-live')"), "polite")
        forward = self.step_forward("", "netpay")
        rows = forward[-1][2]
        self.assertEqual(rows[0][0], "0 (não lido)", rows)
        self.assertIn("sem valor", rows[0][1], rows)
        self.assertEqual(rows[-1][-1], "16", rows)  # salreceber, set on line 16
        self.browser.click("#show-code")

    def test_steps_whose_build_could_not_be_fetched_are_fetched_again(self):
        self.open()
        build = next(p["steps"] for p in json.loads(self.js("document.getElementById('site').textContent"))
                     ["programs"] if p["name"] == "monthname")
        self.site.missing.add(f"/programs/{build}.js")
        try:
            self.choose("monthname", wait=False)
            self.browser.click("#show-code")
            self.until(lambda: self.js("document.querySelector('#code-main .line') !== null"), "no code")
            self.browser.click("#step-mode")
            self.until(lambda: "Não foi possível" in self.status(), "no word of the failure")
        finally:
            self.site.missing.discard(f"/programs/{build}.js")
        self.browser.click("#again")
        self.until(lambda: self.seen()[0] > 0, "Tentar de novo did not step the program")
        self.browser.click("#show-code")

    def test_steps_until_the_end_run_the_rest_without_stopping(self):
        self.start_steps("fixedraise")
        self.browser.click("#step-end")
        self.until(lambda: self.js("pageTest.waiting()"), "the read did not wait")
        self.keys("1500\n")
        self.at_the_pause()
        self.keys("k")
        self.until(lambda: not self.running(), "the program did not end")
        self.assertEqual(self.seen()[0], 0, "a line is marked after the end")
        self.browser.click("#step-again")
        self.until(lambda: self.seen()[0] > 0 and self.seen()[2] == [], "Recomeçar did not start again")
        self.browser.click("#show-code")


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
        prompts = harness.parse(cases_of(name))[0]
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
                if how != "tap":
                    self.at_the_pause()  # a tap is taken at once; the rest once the keyboard is quiet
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
                    # The key alone says nothing yet: its text (or none)
                    # comes after it.
                    self.key_229()
                    time.sleep(SETTLE)
                    self.assertTrue(self.running(), "a key of code 229 ended the pause before its text")
                    self.insert("x")
                self.until(lambda: not self.running(), f"a {how} did not end the pause")
                self.assertEqual(self.output(), "informe um numero de um mes qualquer \nMarco \n"
                                 + PAUSE + "\n")
                self.assertNotIn("x", self.screen())

    def test_a_phones_text_in_the_moment_of_quiet_does_not_end_the_pause(self):
        # Its text sent by the page itself as the pause begins (as a phone
        # sends a letter: no key, an input), so surely within the moment:
        # dropped, and the pause waits on for a text after the moment.
        self.choose("monthname")
        self.js("""(() => {
          const box = document.getElementById('console'), line = document.getElementById('line');
          const seen = new MutationObserver(() => {
            if (box.dataset.waits !== 'quiet')
              return;
            seen.disconnect();
            line.dispatchEvent(new InputEvent('beforeinput', {inputType: 'insertText', data: 'x',
              bubbles: true, cancelable: true}));
            window.textSent = true;
          });
          seen.observe(box, {attributes: true, attributeFilter: ['data-waits']});
        })()""")
        self.focus_console()
        self.insert("3")
        self.enter()
        self.until(lambda: self.js("window.textSent === true"), "the text was not sent")
        time.sleep(SETTLE)
        self.assertTrue(self.running(), "a text in the moment of quiet ended the pause")
        self.at_the_pause()
        self.insert("y")
        self.until(lambda: not self.running(), "a text after the moment did not end the pause")

    def touch(self, selector, *moves):
        """A finger on the element, at 20 pixels from its top left corner,
        moved by each (across, down) in turn, and lifted."""
        box = self.js(f"(() => {{ const e = document.querySelector({json.dumps(selector)});"
                      " e.scrollIntoView({block: 'center'});"
                      " const r = e.getBoundingClientRect(); return [r.x + 20, r.y + 20]; })()")
        x, y = box
        self.browser.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        for across, down in moves:
            x, y = x + across, y + down
            self.browser.cdp("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [{"x": x, "y": y}]})
        self.browser.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def test_a_finger_that_drags_on_the_console_scrolls_and_leaves_the_pause_waiting(self):
        self.choose("monthname")
        self.focus_console()
        self.insert("3")
        self.enter()
        self.expect_output("informe um numero de um mes qualquer \nMarco \n" + PAUSE, "the pause")
        self.assertEqual(self.status(), "Toque no console para continuar.",
                         "the status at the pause does not say what it waits for")
        self.touch("#console", *[(0, -30)] * 5)
        time.sleep(SETTLE)
        self.assertTrue(self.running(), "a drag on the console ended the pause")
        self.touch("#console")
        self.until(lambda: not self.running(), "a tap after the drag did not end the pause")

    def test_after_a_tap_on_the_code_what_a_phone_types_reaches_the_console(self):
        self.choose("sumfour")
        self.js("document.getElementById('show-code').click()")
        self.until(lambda: self.js("document.querySelector('#code-main .line') !== null"), "no code")
        self.focus_console()
        self.touch("#code-main")
        time.sleep(SETTLE)
        self.assertTrue(self.in_console(), "a tap on the code took the focus from the console: " +
                        self.js("document.activeElement.id || document.activeElement.tagName"))
        self.insert("1 2 3 4")
        self.enter()
        self.until(lambda: "A soma eh 10\n" in self.output(), "what was typed after the tap was lost")
        self.js("document.getElementById('show-code').click()")

    def test_an_input_methods_enter_in_a_composition_hands_nothing_over(self):
        self.choose("weekday")
        self.focus_console()
        self.compose("15/3/2008")
        self.key("rawKeyDown", 229, "Enter")
        self.key("keyUp", 229, "Enter")
        time.sleep(SETTLE)
        self.assertEqual(self.output(), "informe o dia, mes e ano \n",
                         "the Enter that ends a composition handed the line over")
        self.insert("15/3/2008")
        self.enter()
        self.expect_output("informe o dia, mes e ano \no dia da semana e sabado \n" + PAUSE, "the date")

    def test_a_text_committed_at_once_with_its_line_ends_does_not_end_the_pause(self):
        # A phone keyboard's clipboard chip: the whole text in one input, its
        # lines handed over as lines; nothing of it ends the pause.
        self.choose("weightedavg")
        self.focus_console()
        self.insert("7 8 9\n1 2 3\n")
        wanted = "Informe as 3 notas \nInforme os 3 pesos \nA media ponderada eh 8.33\n" + PAUSE
        self.expect_output(wanted, "the weighted mean")
        time.sleep(SETTLE)
        self.assertTrue(self.running(), "the text ended the pause")
        self.at_the_pause()
        self.insert("x")
        self.until(lambda: not self.running(), "a key after the moment did not end the pause")

    def test_a_touch_screen_gets_a_hint_of_touches(self):
        self.browser.cdp("Emulation.setEmulatedMedia", {"features": [
            {"name": "hover", "value": "none"}, {"name": "pointer", "value": "coarse"}]})
        self.addCleanup(self.browser.cdp, "Emulation.setEmulatedMedia", {"features": []})
        self.choose("sumfour")
        hint = self.js("document.getElementById('keys').innerText")
        self.assertIn("Toque", hint)
        self.assertNotIn("Esc", hint, "the hint speaks of keys on a touch screen")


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
        # The line typed was heard in the field as it was typed: the log
        # does not say it again.
        self.assertEqual([t for t in text if "15/3/2008" in t], [], "the typed line is said twice")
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

        def stepping():
            self.choose("taxcalc")
            self.browser.click("#show-code")
            self.until(lambda: self.js("!!document.querySelector('#code-main .line')"), "no code")
            self.browser.click("#step-mode")
            self.until(lambda: self.js("!!document.querySelector('#code-main [aria-current=\"step\"]')"),
                       "no line marked")
            for _ in range(2):
                self.browser.click("#step-next")
            self.until(lambda: self.js("pageTest.waiting()"), "the read did not wait")
            self.keys("1500\n")
            self.until(lambda: self.js("document.querySelectorAll('#desk-table tbody tr').length > 0"),
                       "no row in the desk check")

        states = [
            ("the list", lambda: self.open()),
            ("a program running", lambda: self.choose("weekday")),
            ("the pause", lambda: (self.keys("15/3/2008\n"),
                                   self.until(lambda: self.output().endswith(PAUSE), "no pause"))),
            ("the end", self.finish),
            ("a phone's width", at_360),
            ("the code open", code_open),
            ("a program stepped", stepping),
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
                    self.browser.click("#show-code")
                    self.until(lambda: self.js("document.getElementById('code-main').getAttribute("
                                               "'aria-label')") == "salary/fixedraise/fixedraise.cpp",
                               "the code did not open offline")
                    # "Passo a passo" too, never asked for while online.
                    self.browser.click("#step-mode")
                    self.until(lambda: self.js("!!document.querySelector("
                                               "'#code-main [aria-current=\"step\"]')"),
                               "Passo a passo did not start offline")
                    self.browser.click("#show-code")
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
                old = self.js("pageTest.version()")
                new_version(folder, "monthname")
                self.open(site.url)  # the new page, its worker installed meanwhile
                self.until(lambda: self.js("pageTest.version()") != old, "the new page did not come")
                self.until(lambda: self.js("caches.keys().then((k) => k.join(' '))") ==
                           f"exercicios-{self.js('pageTest.version()')}",
                           "the old version's files are kept")
                site.stop()
                self.choose("monthname", url=site.url)
                self.assertEqual(self.js("pageTest.version()"), self.js("pageTest.version()"))
                self.keys("12\n")
                self.expect_output("informe um numero de um mes qualquer \nDezembro \n" + PAUSE,
                                   "the new version's program offline")
            finally:
                site.stop()

    def test_the_page_comes_from_the_cache_when_the_host_is_slow(self):
        # The host holds the page back for 30 s: the worker waits for it the
        # few seconds the docs give (about 4 s), then the cache's comes,
        # while the host still holds its answer.
        self.open()
        self.wait_for_the_worker()
        version = self.js("pageTest.version()")
        page = ("/", "/index.html")
        answered = sum(path in page for path, _ in self.site.requests)
        self.site.slow.update({path: 30 for path in page})
        try:
            self.browser.navigate(self.site.url + "?again")
            self.until(lambda: self.js("!!window.exercicios && location.search === '?again'"),
                       "the page did not come")
            self.assertEqual(sum(path.split("?")[0] in page for path, _ in self.site.requests), answered,
                             "the page came once the host answered, not from the cache")
            self.assertEqual(self.js("pageTest.version()"), version)
        finally:
            self.site.slow.clear()

    def test_a_new_version_is_seen_in_a_new_tab_from_a_host_that_tells_no_freshness(self):
        # A host that sends Last-Modified and no Cache-Control (as python3
        # -m http.server): the browser would guess its copy of the page is
        # fresh for a while; the worker asks the host, which says the page
        # has changed.
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, "site")
            shutil.copytree(OPTIONS.site, folder)
            day_ago = time.time() - 86400
            for here, _, files in os.walk(folder):
                for file in files:
                    os.utime(os.path.join(here, file), (day_ago, day_ago))
            site = Site(folder, offline=True, cache_control=False)
            try:
                self.open(site.url)
                self.wait_for_the_worker()
                old = self.js("pageTest.version()")
                new_version(folder, "monthname")
                self.browser.new_tab()
                self.open(site.url)
                self.until(lambda: self.js("pageTest.version()") != old,
                           "a new tab showed the old version")
            finally:
                site.stop()

    def test_every_file_is_fetched_once(self):
        # The page's icon is in the page; the worker fetches every file of
        # the site, the icon too, and the manifest comes once it serves them.
        with tempfile.TemporaryDirectory() as work:
            site = Site(OPTIONS.site, offline=True)
            try:
                self.open(site.url)
                self.wait_for_the_worker()
                self.until(lambda: self.js("!!document.querySelector('link[rel=manifest]')"), "no manifest")
                time.sleep(2 * SETTLE)
                asked = [path for path, _ in site.requests if path.split("?")[0] != "/sw.js"]
                twice = sorted({path for path in asked if asked.count(path) > 1})
                self.assertEqual(twice, [], f"fetched more than once: {asked}")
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
    prompts, cases = harness.parse(path)
    rows = [c for c in cases if c.given.endswith("\n") and not c.keep_open
            and all(" " <= ch <= "~" or ch == "\n" for ch in c.given)]
    return prompts, rows[:count]


# What each browser runs: the phone's keyboard needs Chromium's DevTools
# protocol; the service worker runs in Chromium and Firefox. With --axe,
# only the accessibility of the page, in Chromium.
TESTS = {"chromium": [WebPage, ProgramSource, StepByStep, PhoneKeyboard, Offline],
         "firefox": [WebPage, ProgramSource, StepByStep, Offline],
         "webkit": [WebPage, ProgramSource, StepByStep]}


def main():
    global OPTIONS, PROGRAMS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--browser", choices=sorted(BROWSERS), required=True)
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--site", help="the site's folder")
    where.add_argument("--package", help="the CPackConfig.cmake that makes the site's .zip")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--programs", required=True, help="programs.json, the list of programs")
    parser.add_argument("--downloads", required=True, help="downloads.json, the files to download")
    parser.add_argument("--sources", required=True, help="the source tree, whose files the page shows")
    parser.add_argument("--screenshot")
    parser.add_argument("--axe", help="the folder whose package-lock.json pins axe-core: run only the "
                        "accessibility tests, with axe-core installed from there by npm")
    parser.add_argument("--axe-cache", help="where npm installs axe-core, once")
    parser.add_argument("--only", help="only the tests whose name holds this text")
    harness.Platform.add_options(parser)  # taken, and of no matter here
    OPTIONS = parser.parse_args()
    PROGRAMS = harness.program_names(OPTIONS.programs)
    browser = BROWSERS[OPTIONS.browser]
    harness.leave_nothing_behind()
    browsers.open_files_as_allowed()
    missing = browser.missing()
    if missing:
        print(f"skipped: {missing}")
        return harness.SKIPPED
    kinds = [Accessibility] if OPTIONS.axe else TESTS[OPTIONS.browser]
    if OPTIONS.axe:
        try:
            OPTIONS.axe = axe_core(OPTIONS.axe, OPTIONS.axe_cache)
        except FileNotFoundError as e:
            print(f"skipped: {e}")
            return harness.SKIPPED
    tests = [type(f"{kind.__name__}In{OPTIONS.browser.capitalize()}", (kind,), {"Browser": browser})
             for kind in kinds]
    if OPTIONS.only:
        for test in tests:
            for name in unittest.defaultTestLoader.getTestCaseNames(test):
                if OPTIONS.only not in name:
                    setattr(test, name, None)
    if not OPTIONS.package:
        return harness.unittest_main(tests)
    with tempfile.TemporaryDirectory() as scratch:
        made = subprocess.run([OPTIONS.cpack, "--config", OPTIONS.package, "-B", scratch],
                              capture_output=True, text=True)
        zips = glob.glob(os.path.join(scratch, "*.zip"))
        if made.returncode != 0 or len(zips) != 1:
            print(made.stdout, made.stderr)
            return 1
        print(f"made {os.path.basename(zips[0])}, {os.path.getsize(zips[0])} bytes")
        wanted = [d["file"] for d in harness.downloads(OPTIONS.downloads) if d["system"] == "web"]
        if wanted != [os.path.basename(zips[0])]:
            print(f"the site's .zip is {os.path.basename(zips[0])}; the files to download name {wanted}")
            return 1
        with zipfile.ZipFile(zips[0]) as archive:
            archive.extractall(os.path.join(scratch, "unpacked"))
        pages = glob.glob(os.path.join(scratch, "unpacked", "*", "index.html"))
        if len(pages) != 1:
            print(f"the .zip holds {pages}, wanted one index.html in a folder of its own")
            return 1
        OPTIONS.site = os.path.dirname(pages[0])
        return harness.unittest_main(tests)


if __name__ == "__main__":
    sys.exit(main())
