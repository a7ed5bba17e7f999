#!/usr/bin/env python3
"""The pause at a real terminal, on POSIX systems: the program runs on a
pseudo-terminal as a job of a small job-control shell (jobshell.py), and
is answered, suspended, resumed and signalled as a person and their shell
would.

    pause_posix.py [--emulated] [--jobs=N] [--only=TEST] -- COMMAND...

COMMAND is weekday, with the emulator that runs it in front where there is
one; only its prompt, one typed line and the pause matter here. The tests
run side by side, each in a process and on a terminal of its own, N at a
time (4 unless --jobs says otherwise); --only=TEST runs one test alone.
"""

import errno
import fcntl
import itertools
import os
import signal
import sys
import tempfile
import termios
import threading
import time

import jobshell
from harness import SETTLE, WAIT
from jobshell import DATE, PAUSE, AtTerminal, can_refuse_tiocsti, single_key_mode, taking_keys

# The longest wait between two bytes of a paste, in seconds: below the 20 ms
# that the pause lets pass without a byte before it takes a paste as ended.
PASTE_PAUSE = 0.015



# Signals whose default action ends a program; each must put the terminal
# back and then end the program by itself.
ENDING_SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1,
                  signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU,
                  signal.SIGSYS, signal.SIGABRT]
# ... and those of a crash, sent as they would come of one.
CRASH_SIGNALS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGTRAP]
STOPS = [b"\x1a", signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU]
for name in ("SIGIO", "SIGPWR"):
    if hasattr(signal, name) and sys.platform.startswith("linux"):
        ENDING_SIGNALS.append(getattr(signal, name))
# The real-time signals that every C library lets a program serve: musl
# keeps the lowest three of the kernel's (up to SIGRTMIN + 1 as glibc counts)
# for itself.
REAL_TIME_SIGNALS = ([signal.SIGRTMIN + 2, signal.SIGRTMAX] if hasattr(signal, "SIGRTMIN")
                     else [])


def signal_name(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return f"signal {sig}"


class PauseAtTerminal(AtTerminal):
    def test_waits_for_one_key_without_echo(self):
        self.reach_pause()
        self.assertTrue(self.still_waiting(), "did not wait for a key")
        self.assertTrue(single_key_mode(self.term.modes()))
        self.press(b"k")
        self.assert_ends("exited 0")
        self.term.read_until(PAUSE + b"\r\n", seconds=SETTLE)
        self.assertEqual(self.term.seen.split(PAUSE, 1)[1], b"\r\n",
                         "the key was echoed, or more was written")
        self.assert_modes_restored()

    def test_what_was_typed_before_the_prompt_does_not_end_the_wait(self):
        for typed in (b"15/3/2008 e mais texto 12 34\n", b"15/3/2008\nlinha seguinte\n\n"):
            with self.subTest(typed=typed):
                self.reach_pause(typed)
                self.assertTrue(self.still_waiting(), "what was typed before ended the wait")
                self.term.type(b" ")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "typed-ahead input was kept")
                self.assert_modes_restored()

    def test_keys_typed_a_moment_after_the_line_do_not_end_the_pause(self):
        # A second Enter 80 ms after the line's, and a key held down for a
        # second after it: typed before the result could be read, they are
        # dropped, and the pause takes the key that comes once the keyboard
        # has been quiet a moment. Also at a terminal that another program
        # left non-blocking, where the quiet moment is timed alike.
        rows = [("a second Enter", [(0.08, b"\n")], False), ("a key held down", [(0.03, b"k")] * 33, False),
                ("a second Enter, non-blocking", [(0.08, b"\n")], True)]
        for what, after, nonblocking in rows:
            with self.subTest(what):
                # A try on which the machine held the typing up for longer
                # than the moment proves nothing, and is made again.
                for _ in range(10):
                    self.start()
                    self.assertTrue(self.term.read_until(b"\n"), "no prompt")
                    self.term.type(DATE)
                    if nonblocking:
                        # Once the line is typed: the read takes it without
                        # ever meeting the terminal non-blocking, the pause
                        # meets it so.
                        self.make_nonblocking()
                    last = time.monotonic()
                    longest = 0
                    for gap, key in after:
                        time.sleep(gap)
                        longest, last = max(longest, time.monotonic() - last), time.monotonic()
                        self.term.type(key)
                    if longest < 0.2:
                        break
                    self.term.close()
                self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
                self.assertTrue(self.still_waiting(), "a key typed before the result ended the pause")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "a dropped key was left")
                self.assert_modes_restored()

    def test_a_key_once_the_keyboard_has_been_quiet_ends_the_pause_at_once(self):
        # A second after the result, with nothing typed since the line, the
        # quiet moment is over: the pause takes single keys, and the first
        # ends it. A try on which the machine kept the program from taking
        # single keys by then proves nothing, and is made again.
        for _ in range(10):
            self.start()
            self.assertTrue(self.term.read_until(b"\n"), "no prompt")
            self.term.type(DATE)
            self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
            result = time.monotonic()
            time.sleep(1.0)
            taking = taking_keys(self.term.modes())
            if taking and time.monotonic() - result < 1.2:
                break
            self.term.close()
        self.assertTrue(taking, "a second after the result, the pause took no key yet")
        self.term.type(b"k")
        self.assert_ends("exited 0")
        self.assert_modes_restored()

    def test_a_key_held_down_across_the_result_ends_the_pause_while_still_held(self):
        # A key held down for 4 s from before the result repeats all along:
        # the pause drops what comes for at most the longest moment (1.5 s),
        # and then takes the next repeat, the key still held. Held in a
        # process of its own, steadily, and tried again where the machine
        # held it up.
        for _ in range(10):
            self.start()
            self.assertTrue(self.term.read_until(b"\n"), "no prompt")
            done = self.hold_key(b"k", seconds=4.0, gap=0.03, first=DATE)
            self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
            ended = self.term.event_other_than("continued")
            steady, ended_while_held = done()
            if steady:
                break
            self.term.close()
        self.assertEqual(ended, "exited 0")
        self.assertTrue(ended_while_held, "the pause did not end while the key was held")
        self.assert_modes_restored()

    def test_a_key_held_since_the_line_does_not_end_the_pause_by_its_repeats(self):
        # The line's Enter held down: a terminal sends its first repeat only
        # once the key has been held a while (X waits 660 ms, Windows about
        # 500 ms), then one every 33 ms. The pause drops them all, and takes
        # a key pressed once the key is let go. A try on which the machine
        # stretched the wait past the moment proves nothing, and is made
        # again.
        for delay in (0.25, 0.5, 0.66):
            with self.subTest(delay=delay):
                for _ in range(10):
                    self.start()
                    self.assertTrue(self.term.read_until(b"\n"), "no prompt")
                    self.term.type(DATE)
                    pressed = time.monotonic()
                    time.sleep(delay)
                    first, last, steady = time.monotonic() - pressed, time.monotonic(), True
                    while time.monotonic() - pressed < delay + 0.4:
                        self.term.type(b"\n")
                        time.sleep(0.033)
                        steady, last = steady and time.monotonic() - last < 0.1, time.monotonic()
                    if first < 0.69 and steady:
                        break
                    self.term.close()
                self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
                self.assertTrue(self.still_waiting(), "a repeat of the held key ended the pause")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "a repeat was left")
                self.assert_modes_restored()

    def test_ctrl_z_in_the_moment_of_quiet_stops_as_fast_as_a_stop_no_one_can_hold(self):
        # While the pause waits for the keyboard to be quiet, Ctrl+Z stops
        # the program as fast as at its key: held back, the stop is served
        # within a slice of the wait, about as fast as kill -STOP, which no
        # program can hold back, stops it. Each measured on the same
        # machine at the same moment, so that a loaded one slows both.
        lags = []
        for _ in range(5):
            self.start()
            self.assertTrue(self.term.read_until(b"\n"), "no prompt")
            self.term.type(DATE)
            self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
            began = time.monotonic()
            self.term.type(b"\x1a")
            self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
            held_back = time.monotonic() - began
            self.term.tell("fg")
            self.assertEqual(self.term.event(), "continued")
            self.assertTrue(self.term.read_until(b"\r" + PAUSE), "no pause prompt after fg")
            began = time.monotonic()
            self.term.tell(f"kill {signal.SIGSTOP}")
            self.assertEqual(self.term.event(), f"stopped {signal.SIGSTOP}")
            lags.append(held_back - (time.monotonic() - began))
            self.term.close()
        lags.sort()
        self.assertLess(lags[len(lags) // 2], 0.15, f"Ctrl+Z came later than kill -STOP by {lags}")

    def hold_key(self, key, seconds, gap, first=b""):
        """Types first, then key every gap seconds for `seconds`, as a key
        held down repeats, from a process of its own. Returns a function to
        call once the program has ended: whether the typing went steadily
        (no gap over 0.2 s), and whether the program ended before it
        stopped."""
        began = time.monotonic()
        writer = os.fork()
        if writer == 0:
            steady = True
            try:
                self.term.type(first)
                last = time.monotonic()
                while last - began < seconds:
                    time.sleep(gap)
                    steady = steady and time.monotonic() - last < 0.2
                    last = time.monotonic()
                    self.term.type(key)
            finally:
                os._exit(0 if steady else 1)

        def done():
            ended_while_held = time.monotonic() - began < seconds
            _, status = os.waitpid(writer, 0)
            return os.waitstatus_to_exitcode(status) == 0, ended_while_held
        return done

    def test_a_key_of_several_bytes_is_taken_whole_even_in_pieces(self):
        keys = [
            [b"\x1b[A"],                    # up arrow
            [b"\x1b", b"[A"],               # ... its bytes 30 ms apart
            [b"\x1b[", b"1;5", b"C"],       # Ctrl+right arrow, in three pieces
            [b"\x1b", b"O", b"P"],          # F1
            [b"\x1b[[A"],                   # F1 on the Linux console
            [b"\xc3", b"\xa9"],             # e with an acute accent, in UTF-8
            [b"\xe2\x82", b"\xac"],         # the euro sign
            [b"\x1b"],                      # Esc alone
            [b"\x1b", b"\xc3\xa9"],          # Alt+e acute, with Alt sending Esc
            [b"\x1b\xc3\xa7"],               # Alt+c cedilla
            [b"\x1b\x1b[A"],                # Alt+up arrow
            [b"\x1b", b"\x1b[", b"A"],
            [b"\x1bO5P"],                   # Ctrl+F1: SS3 with a parameter
            [b"\x1bO", b"5", b"P"],
        ]
        for pieces in keys:
            with self.subTest(key=pieces):
                self.reach_pause()
                for piece in pieces:
                    self.term.type(piece)
                    time.sleep(0.03)
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "part of the key was left")
                self.assert_modes_restored()

    def test_what_is_typed_after_the_key_is_left_for_the_next_reader(self):
        self.reach_pause()
        self.term.type(b"kls -l\n")
        self.assert_ends("exited 0")
        self.assertEqual(self.term.pending_input(), b"ls -l\n")
        self.assert_modes_restored()

    def test_ctrl_s_and_ctrl_q_are_keys(self):
        for key in (b"\x13", b"\x11"):
            with self.subTest(key=key):
                self.reach_pause()
                self.term.type(key)
                self.assert_ends("exited 0")
                self.assertTrue(self.term.read_until(PAUSE + b"\r\n"),
                                "the output stopped after the key")
                self.assert_modes_restored()

    def test_suspend_puts_the_terminal_back_and_resume_takes_it_again(self):
        # Ctrl+Z, and the two signals of a job that touches the terminal
        # from the background.
        for stop in (b"\x1a", signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(stop=stop):
                self.reach_pause()
                if isinstance(stop, bytes):
                    self.term.type(stop)
                    stop = signal.SIGTSTP
                else:
                    self.term.tell(f"kill {stop}")
                self.assertEqual(self.term.event(), f"stopped {stop}")
                self.assert_modes_restored()
                self.resume_and_finish()

    def test_resumed_in_the_background_it_stops_again_until_fg(self):
        # Suspended by Ctrl+Z, and by kill -STOP as dash and busybox sh leave
        # it: they set no modes of their own, so the pause's stay on the
        # terminal while it is stopped and in the background; fg and a key
        # must still end with the modes of before.
        for stop in (b"\x1a", signal.SIGSTOP):
            with self.subTest(stop=stop):
                self.reach_pause()
                self.stop_by(stop)
                stopped_by = signal.SIGTSTP if stop == b"\x1a" else stop
                self.assertEqual(self.term.event(), f"stopped {stopped_by}")
                self.term.tell("bg")
                self.assertEqual(self.term.event_other_than("continued"), f"stopped {signal.SIGTTIN}")
                if stop == b"\x1a":
                    self.assert_modes_restored()
                self.resume_and_finish()

    def test_a_signal_that_ends_the_program_puts_the_terminal_back_first(self):
        # qemu keeps real-time signals for itself and hands the program
        # others in their place, so they are tried only where it runs natively.
        for sig in ENDING_SIGNALS + CRASH_SIGNALS + ([] if self.emulated else REAL_TIME_SIGNALS):
            with self.subTest(signal=signal_name(sig)):
                self.reach_pause()
                if sig == signal.SIGINT:
                    self.term.type(b"\x03")
                else:
                    self.term.tell(f"kill {sig}")
                self.assert_ends(f"signaled {sig}")
                self.assert_modes_restored()

    def test_a_suspended_program_ends_at_once_when_killed(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signal.Signals(sig).name):
                self.reach_pause()
                self.term.type(b"\x1a")
                self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
                self.term.tell(f"kill {sig}")
                self.assert_ends(f"signaled {sig}")
                self.assert_modes_restored()

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP, signal.SIGTSTP):
            with self.subTest(signal=signal.Signals(sig).name):
                self.reach_pause(ignored=[sig])
                if sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTSTP):
                    self.term.type({signal.SIGINT: b"\x03", signal.SIGQUIT: b"\x1c",
                                    signal.SIGTSTP: b"\x1a"}[sig])
                else:
                    self.term.tell(f"kill {sig}")
                self.assertTrue(self.still_waiting(), "an ignored signal ended the wait")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assert_modes_restored()

    def test_does_not_wait_on_a_terminal_that_is_not_its_own(self):
        # In the background, where reading the terminal fails (SIGTTIN
        # ignored), and in a session of its own, with no terminal at all.
        for how in ("background", "own session"):
            with self.subTest(how=how):
                if how == "background":
                    self.start(background=True, ignored=[signal.SIGTTIN])
                else:
                    self.start(own_session=True)
                    self.assertTrue(self.term.read_until(b"\n"), "no prompt")
                    self.term.type(DATE)
                self.assert_ends("exited 0")
                self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
                self.assert_modes_restored()

    def test_a_non_blocking_terminal_still_waits(self):
        self.start()
        flags = fcntl.fcntl(self.term.slave, fcntl.F_GETFL)
        fcntl.fcntl(self.term.slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        self.assertTrue(self.term.read_until(b"\n"), "no prompt")
        self.assertTrue(self.still_waiting(), "did not wait for the date")
        self.term.type(DATE)
        self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
        self.assertIn(b"sabado", self.term.seen)
        self.assertTrue(self.still_waiting(), "did not wait for a key")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assertEqual(fcntl.fcntl(self.term.slave, fcntl.F_GETFL), flags | os.O_NONBLOCK,
                         "the terminal's flags were not put back")
        self.assert_modes_restored()

    def test_a_byte_that_does_not_belong_to_the_key_is_left_for_the_next_reader(self):
        # The reader takes the byte to see that it does not belong, and
        # hands it back to the terminal, where the system lets it.
        keys = [
            ([b"\xe0", b"ab"], b"ab", True),        # a Latin-1 letter, then two keys
            ([b"\xe2\x82", b"b"], b"b", True),      # a UTF-8 character cut short
            ([b"\x1b", b"\x80"], b"\x80", True),     # Esc, then a byte that is no key
            ([b"\xc0\xa9"], b"\xa9", False),         # bytes that start no key: one each
            ([b"\xff", b"x"], b"x", False),
        ]
        for pieces, left, handed_back in keys:
            with self.subTest(key=pieces):
                if handed_back and not can_hand_back():
                    self.skipTest("this system does not let a program hand input back (TIOCSTI)")
                self.reach_pause()
                for piece in pieces:
                    self.term.type(piece)
                    time.sleep(0.03)
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), left)
                self.assert_modes_restored()

    def test_a_byte_handed_back_keeps_its_place_before_a_paste(self):
        # A key whose next byte is handed back, and at once a paste: what
        # the terminal can hold comes out whole and in order; what it
        # cannot leaves at most the byte handed back lost, the rest in order.
        if not can_hand_back():
            self.skipTest("this system does not let a program hand input back (TIOCSTI)")
        for lead in (b"\xc3", b"\xe9"):
            for lines in (700, 2000):
                with self.subTest(lead=lead, lines=lines):
                    pasted = b"".join(b"%d\n" % i for i in range(lines))
                    self.reach_pause()
                    writer = threading.Thread(target=self.term.type, args=(lead + pasted,))
                    writer.start()
                    self.assert_ends("exited 0")
                    left = self.term.pending_input()
                    writer.join()
                    wanted = (pasted,) if len(pasted) < 4000 else (pasted, pasted[1:])
                    self.assertIn(left, wanted, f"the paste was reordered or cut: {len(pasted)} "
                                  f"bytes typed, {len(left)} left, the first difference at "
                                  f"byte {first_difference(left, pasted)}")
                    self.assert_modes_restored()

    def test_a_paste_coming_byte_by_byte_after_a_broken_key_keeps_its_order(self):
        # Right after the lead byte of a key that never comes whole, a paste
        # arrives a byte at a time, as over a 115,200-baud line (87
        # microseconds a byte) and faster: the pause hands the first byte
        # back only once the paste has paused, and nothing is reordered.
        if not can_hand_back():
            self.skipTest("this system does not let a program hand input back (TIOCSTI)")
        pasted = b"".join(b"%d\n" % i for i in range(300))
        for gap_us, trial in itertools.product((87, 30), range(3)):
            with self.subTest(gap_us=gap_us, trial=trial):
                # A paste that pauses (the writer left waiting on a loaded
                # machine) is one the pause may take as ended: such a try
                # proves nothing and is made again.
                for _ in range(10):
                    self.reach_pause()
                    steady = self.type_steadily(b"\xc3" + pasted, gap_us / 1e6)
                    left = self.term.pending_input()
                    if steady:
                        break
                    self.term.close()
                self.assertEqual(left, pasted, f"reordered from byte {first_difference(left, pasted)}")
                self.assert_modes_restored()

    def type_steadily(self, keys, gap):
        """Types keys a byte every `gap` seconds, from a process of its own
        (steady, as a line is), until the program ends; returns whether no
        byte came more than PASTE_PAUSE after the one before."""
        writer = os.fork()
        if writer == 0:
            longest = 0
            try:
                last = time.perf_counter()
                for byte in keys:
                    until = last + gap
                    while (now := time.perf_counter()) < until:
                        pass
                    self.term.type(bytes([byte]))
                    longest, last = max(longest, now - last), now
            finally:
                os._exit(0 if longest < PASTE_PAUSE else 1)
        self.assert_ends("exited 0")
        _, status = os.waitpid(writer, 0)
        return os.waitstatus_to_exitcode(status) == 0

    def test_a_stop_blocked_by_whoever_started_the_program_stops_nothing(self):
        # A launcher that blocks the stops: they stay pending, and the pause
        # takes its key as if none had come.
        for stop in (b"\x1a", signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(stop=stop):
                sig = signal.SIGTSTP if isinstance(stop, bytes) else stop
                self.reach_pause(blocked=[sig])
                self.stop_by(stop)
                self.assertTrue(self.still_waiting(), "the pause stopped or ended")
                self.assertTrue(single_key_mode(self.term.modes()), "single keys were lost")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assert_modes_restored()

    def test_where_tiocsti_is_refused_only_the_byte_handed_back_is_lost(self):
        if not can_refuse_tiocsti():
            self.skipTest("no seccomp filter to refuse TIOCSTI with on this machine")
        for errno_value in (errno.EIO, errno.EPERM):
            with self.subTest(errno=errno.errorcode[errno_value]):
                self.reach_pause(refuse_tiocsti=errno_value)
                self.term.type(b"\xc3ls\npwd\n")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"s\npwd\n")
                self.assert_modes_restored()

    def test_a_byte_handed_back_passes_the_input_processing_once(self):
        if not can_hand_back():
            self.skipTest("this system does not let a program hand input back (TIOCSTI)")
        # With inlcr (and icrnl) a typed CR comes as NL and NL as CR; with
        # parmrk a 0xFF comes doubled. The next reader must get them so,
        # not processed again.
        rows = [(termios.INLCR, b"\xc3x\r\n", b"x\n\r"),
                (termios.PARMRK, b"\xc3\xff", b"\xff\xff")]
        for iflag, typed, left in rows:
            with self.subTest(typed=typed):
                self.reach_pause(typed=DATE.replace(b"\n", b"\r"), iflag=iflag)
                if iflag == termios.PARMRK:
                    modes = self.term.modes()
                    modes[0] &= ~termios.ISTRIP
                    termios.tcsetattr(self.term.slave, termios.TCSANOW, modes)
                self.term.type(typed)
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), left)

    def test_a_long_escape_sequence_and_one_that_ends_in_a_tilde_are_taken_whole(self):
        for key in (b"\x1b[3~", b"\x1b[" + b"1;" * 20 + b"~", b"\x1b[" + b"1;" * 200 + b"5D"):
            with self.subTest(key=key[:12]):
                self.reach_pause()
                self.term.type(key)
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"", "part of the key reached the shell")
                self.assert_modes_restored()

    def test_a_key_right_after_fg_counts_though_the_stop_came_in_the_quiet_moment(self):
        self.start()
        self.assertTrue(self.term.read_until(b"\n"), "no prompt")
        self.term.type(DATE)
        self.assertTrue(self.term.read_until(PAUSE), f"no pause text in {self.term.seen!r}")
        self.term.type(b"\x1a")  # at once: within the moment of quiet
        self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
        self.term.tell("fg")
        self.assertTrue(self.term.read_until(b"\r" + PAUSE), "no pause prompt after fg")
        self.term.type(b"k")
        self.assert_ends("exited 0")
        self.assertEqual(self.term.pending_input(), b"")
        self.assert_modes_restored()

    def test_half_a_key_then_a_suspend_waits_for_a_key_anew_after_fg(self):
        for half in (b"\x1b", b"\xc3", b"\x1b["):
            with self.subTest(half=half):
                self.reach_pause()
                self.term.type(half)
                time.sleep(0.02)
                self.term.type(b"\x1a")
                self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
                self.assert_modes_restored()
                self.term.tell("fg")
                self.assertTrue(self.term.read_until(b"\r" + PAUSE), "no pause prompt after fg")
                time.sleep(0.3)  # beyond the time a key's bytes may take
                self.assertIsNone(self.term.event_other_than("continued", SETTLE),
                                  "the pause ended by itself after fg")
                self.press(b"k")
                self.assert_ends("exited 0")
                self.assertEqual(self.term.pending_input(), b"")
                self.assert_modes_restored()

    def test_a_stop_continued_at_once_never_leaves_the_program_stopped(self):
        # A parent that continues its job 20 to 100 microseconds after
        # stopping it, without taking the terminal, with each of the three
        # stops a program can catch: whichever comes first, the program
        # runs on.
        self.reach_pause(keep_terminal=True)
        for sig in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(signal=signal_name(sig)):
                self.term.tell(f"stop-and-continue {sig} 100")
                self.assertEqual(self.term.event(), "left stopped 0 of 100")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assert_modes_restored()

    def test_with_sigcont_ignored_after_sigstop_and_another_programs_modes_the_pause_goes_on(self):
        self.reach_pause(ignored=[signal.SIGCONT])
        self.term.tell(f"kill {signal.SIGSTOP}")
        self.assertEqual(self.term.event(), f"stopped {signal.SIGSTOP}")
        termios.tcsetattr(self.term.slave, termios.TCSANOW, self.term.modes_before)  # canonical
        self.term.tell("fg")
        self.assertTrue(self.term.read_until(b"\r" + PAUSE), "no pause prompt after fg")
        self.assertTrue(single_key_mode(self.term.modes()), "no single keys after fg")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assert_modes_restored()

    # Started as the first process of its terminal (xterm -e, an IDE's
    # console, a tmux window, script), the program is where no shell could
    # resume it, and the kernel discards every stop.

    def test_a_stop_that_cannot_happen_leaves_the_pause_as_it_was(self):
        for stop in STOPS:
            for nonblocking in (False, True):
                with self.subTest(stop=stop, nonblocking=nonblocking):
                    self.reach_pause(leader=True, nonblocking=nonblocking)
                    self.stop_by(stop)
                    self.assertTrue(self.still_waiting(), "the pause ended or stopped")
                    self.assertTrue(single_key_mode(self.term.modes()), "single keys were lost")
                    self.assertEqual(self.written_after_pause(settle=False), b"",
                                     "something was written")
                    self.term.type(b"kls\n")
                    self.assert_ends("exited 0")
                    self.assertEqual(self.term.pending_input(), b"ls\n")
                    self.assert_modes_restored()

    def test_ctrl_z_with_keys_after_it_loses_none_where_no_stop_can_happen(self):
        self.reach_pause(leader=True)
        self.term.type(b"\x1akls\n")  # the key comes before the handler can run
        self.assert_ends("exited 0")
        self.assertEqual(self.term.pending_input(), b"ls\n")
        self.assertEqual(self.written_after_pause(), b"\r\n", "something was echoed")
        self.assert_modes_restored()

    def test_a_stop_that_cannot_happen_leaves_the_read_as_it_was(self):
        for stop in STOPS:
            for nonblocking in (False, True):
                with self.subTest(stop=stop, nonblocking=nonblocking):
                    self.start(leader=True)
                    flags = self.make_nonblocking() if nonblocking else None
                    self.assertTrue(self.term.read_until(b"\n"), "no prompt")
                    self.stop_by(stop)
                    self.assertTrue(self.still_waiting(), "the read ended or stopped")
                    self.term.type(DATE)
                    self.assertTrue(self.term.read_until(PAUSE), f"no pause in {self.term.seen!r}")
                    self.assertIn(b"sabado", self.term.seen)
                    self.press(b"k")
                    self.assert_ends("exited 0")
                    if flags is not None:
                        self.assertEqual(fcntl.fcntl(self.term.slave, fcntl.F_GETFL), flags)
                    self.assert_modes_restored()

    # Resumed, the pause takes the terminal again whatever became of SIGCONT.

    def test_resume_takes_the_terminal_again_with_sigcont_ignored_or_blocked(self):
        for how in ({"ignored": [signal.SIGCONT]}, {"blocked": [signal.SIGCONT]}):
            with self.subTest(**{k: "SIGCONT" for k in how}):
                self.reach_pause(**how)
                self.term.type(b"\x1a")
                self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
                self.assert_modes_restored()
                self.resume_and_finish()

    def test_after_sigstop_the_modes_of_whoever_has_the_terminal_are_kept(self):
        # SIGSTOP cannot be caught: single-key mode stays on the terminal
        # while the program is stopped, and another program then sets its own.
        self.reach_pause()
        self.term.tell(f"kill {signal.SIGSTOP}")
        self.assertEqual(self.term.event(), f"stopped {signal.SIGSTOP}")
        theirs = self.others_modes()
        self.term.tell(f"kill {signal.SIGTERM}")
        self.assert_ends(f"signaled {signal.SIGTERM}")
        self.assertEqual(self.term.modes(), theirs, "the program set its modes from the background")

    def test_after_sigstop_and_fg_the_pause_takes_the_terminal_again(self):
        self.reach_pause()
        self.term.tell(f"kill {signal.SIGSTOP}")
        self.assertEqual(self.term.event(), f"stopped {signal.SIGSTOP}")
        self.others_modes()
        self.resume_and_finish()

    def others_modes(self):
        """Sets the modes another program (a line editor) would."""
        modes = termios.tcgetattr(self.term.slave)
        modes[0] &= ~termios.ICRNL
        modes[3] &= ~(termios.ICANON | termios.ECHO)
        termios.tcsetattr(self.term.slave, termios.TCSANOW, modes)
        return termios.tcgetattr(self.term.slave)

    def test_a_sigcont_that_follows_no_stop_changes_nothing(self):
        self.reach_pause()
        self.term.tell(f"kill {signal.SIGCONT}")
        self.assertTrue(self.still_waiting())
        self.assertEqual(self.written_after_pause(settle=False), b"", "the prompt was shown again")
        self.press(b"k")
        self.assert_ends("exited 0")
        self.assert_modes_restored()

    def test_the_prompt_is_shown_again_only_on_the_terminal(self):
        # stdout sent to a file: the file gets the dialogue once, however
        # often the program is suspended and resumed.
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "out")
            self.start(stdout=path)
            self.term.type(DATE)
            deadline = time.monotonic() + WAIT
            while time.monotonic() < deadline:
                if os.path.exists(path) and PAUSE in open(path, "rb").read():
                    break
                time.sleep(0.05)
            for _ in range(2):
                self.term.type(b"\x1a")
                self.assertEqual(self.term.event(), f"stopped {signal.SIGTSTP}")
                self.term.tell("fg")
                self.assertEqual(self.term.event(), "continued")
                self.assertTrue(self.still_waiting())
            self.press(b"k")
            self.assert_ends("exited 0")
            with open(path, "rb") as f:
                self.assertEqual(f.read(), b"informe o dia, mes e ano \no dia da semana e sabado \n"
                                 + PAUSE + b"\n")
            self.assert_modes_restored()


def first_difference(a, b):
    return next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))


def can_hand_back():
    """Whether a program may put input back into its terminal (TIOCSTI):
    Linux lets only privileged programs where dev.tty.legacy_tiocsti is 0."""
    try:
        with open("/proc/sys/dev/tty/legacy_tiocsti") as f:
            legacy = f.read().strip() != "0"
    except OSError:
        legacy = True
    return legacy or os.geteuid() == 0


if __name__ == "__main__":
    sys.exit(jobshell.main(__file__, PauseAtTerminal))
