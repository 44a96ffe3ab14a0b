"""A key that cannot reach the program in front is said: programs run as administrator.

Under Wine every program runs elevated, and Wine delivers every key: the keypad
is started with the limited token linked to that elevated one
(tests/e2e/limited_launcher.cpp), as Windows starts it for a user who did not
choose "Run as administrator", and the recorder as usual, so elevated. The
key still goes (Windows, not the keypad, drops it), and the keypad says why it
would not arrive.
"""

import queue
import subprocess
import threading
import time
import unittest

from harness import (BIN_DIR, BUILDS, KEY, VK, WM_SYSCOMMAND, HighlightWatch, KeypadTestCase,
                     click, give_x_focus, let_clock_run, move_pointer, parse_fields,
                     press_button, press_keyboard_key, release_button, row_of, wait_until,
                     wine_environment)

NOTICE_CLASS = "OrvixNoticeClass"
NOTICE_SECONDS = 10
ROLE_SYSTEM_ALERT = 8
TYPE_BY_RESTING, SCAN_WITH_A_SWITCH, SCAN_STEP_1_5_S = 0x0060, 0x0070, 0x0230
SIZE_2X = 0x0030
# How soon after the key the notice is up: it is shown as the key is sent.
PROMPTLY = 2.0
SWITCH_HOOK_RENEWAL = 2.0


class AlertWatch:
    """The assistive client hearing the keypad's alerts as a screen reader does."""

    def __init__(self, keypad, on_cleanup):
        self.process = subprocess.Popen(
            ["wine", str(BIN_DIR / "e2e_accessibility_client.exe"), "alerts", f"{keypad.hwnd:x}"],
            env=wine_environment(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, encoding="utf-8", errors="replace")
        on_cleanup(self.end)
        self.lines = queue.Queue()
        self.watching = False
        self.alerts = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def _take(self):
        while not self.lines.empty():
            kind, _, rest = self.lines.get().partition(" ")
            if kind == "watching":
                self.watching = True
            elif kind == "alert":
                self.alerts.append(parse_fields(rest))
        return self.watching

    def started(self):
        wait_until(self._take, "the assistive client listening for alerts")
        return self

    def heard(self, count, what):
        wait_until(lambda: self._take() and len(self.alerts) >= count,
                   lambda: f"{count} alert(s) heard after {what}; heard {self.alerts}")
        return self.alerts

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()


class AdministratorTest(KeypadTestCase):

    def start_blocked_session(self, build):
        """An elevated recorder in front and a keypad that is not elevated."""
        recorder = self.start_recorder("Recorder A")
        recorder.activate()
        keypad = self.start_keypad(build, limited=True)
        if build == "full":
            keypad.restore()
        recorder.activate()
        return recorder, keypad

    def notices(self, keypad):
        return [w for w in self.probe.owned(keypad.hwnd)
                if self.probe.info(w).get("class") == NOTICE_CLASS]

    def shown_notice(self, keypad, what, timeout=PROMPTLY):
        """The one notice, shown: notices never stack."""
        shown = wait_until(lambda: [w for w in self.notices(keypad)
                                    if self.probe.info(w).get("visible")],
                           f"the notice after {what}", timeout=timeout)
        self.assertEqual(len(self.notices(keypad)), 1, "one notice at a time")
        return shown[0]

    def wait_for_no_notice(self, keypad, what, timeout):
        wait_until(lambda: not self.notices(keypad), f"no notice {what}", timeout=timeout)

    def assertBesideTheKeypad(self, keypad, notice):
        pad, shown = keypad.info(), self.probe.info(notice)
        left, top, right, bottom = self.probe.work_area(keypad.hwnd)
        self.assertTrue(left <= shown["left"] and shown["right"] <= right and
                        top <= shown["top"] and shown["bottom"] <= bottom,
                        f"the notice {shown} inside the work area {left, top, right, bottom}")
        apart = (shown["right"] <= pad["left"] or pad["right"] <= shown["left"] or
                 shown["bottom"] <= pad["top"] or pad["bottom"] <= shown["top"])
        self.assertTrue(apart, f"the notice {shown} clear of the keypad {pad}")
        self.assertLessEqual(shown["right"] - shown["left"], pad["right"] - pad["left"])

    def test_a_blocked_click_is_said_as_an_alert_beside_the_keypad_and_goes_by_itself(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_blocked_session(build)
                alerts = AlertWatch(keypad, self._on_cleanup).started()
                keypad.click_key("7")
                notice = self.shown_notice(keypad, "a click on 7")
                shown_at = time.monotonic()
                text = self.probe.text(notice)
                self.assertIn("\u201cRecorder A\u201d", text)
                self.assertIn("runs as administrator", text)
                self.assertIn("start Orvix as administrator", text)
                heard = alerts.heard(1, "the notice")
                self.assertEqual([(int(a["role"]), a["name"]) for a in heard],
                                 [(ROLE_SYSTEM_ALERT, text)])
                self.assertForeground(recorder.hwnd, "the notice took the foreground")
                self.assertBesideTheKeypad(keypad, notice)
                # Sent all the same: Windows drops it where it must, Wine does not.
                self.assertEqual(recorder.wait_for_keys(1, "the blocked click"), [VK["7"]])
                self.wait_for_no_notice(keypad, "once its time is up",
                                        NOTICE_SECONDS + 2 - (time.monotonic() - shown_at))

    def test_a_further_blocked_key_renews_the_one_notice_and_a_click_ends_it(self):
        recorder, keypad = self.start_blocked_session("plain")
        keypad.click_key("7")
        first = self.shown_notice(keypad, "a click on 7")
        shown_at = time.monotonic()
        let_clock_run(5, "half the notice's time")
        keypad.click_key("8")
        self.assertEqual(self.shown_notice(keypad, "a click on 8"), first)
        renewed_at = time.monotonic()
        let_clock_run(NOTICE_SECONDS + 2 - (renewed_at - shown_at),
                      "past the first notice's time")
        self.assertEqual(self.notices(keypad), [first], "the renewed notice went with the first")
        # A renewal starts its time again: it still goes by itself, for whoever cannot click.
        self.wait_for_no_notice(keypad, "once the renewed time is up",
                                NOTICE_SECONDS + 2 - (time.monotonic() - renewed_at))
        keypad.click_key("9")
        self.click_away(keypad, self.shown_notice(keypad, "a click on 9"))
        self.assertForeground(recorder.hwnd, "the click on the notice took the foreground")
        self.assertEqual(recorder.wait_for_keys(3, "the clicks"), [VK["7"], VK["8"], VK["9"]])

    def test_a_held_key_is_said_once_not_at_each_repeat(self):
        recorder, keypad = self.start_blocked_session("plain")
        alerts = AlertWatch(keypad, self._on_cleanup).started()
        press_button(*keypad.key_center("7"))
        try:
            recorder.wait_for_keys(4, "a held 7 and its repeats")
        finally:
            release_button(*keypad.key_center("7"))
        notice = self.shown_notice(keypad, "the held 7")
        heard = alerts.heard(1, "the held 7")
        let_clock_run(1.0, "an alert of each repeat would be heard by now")
        alerts._take()
        self.assertEqual(len(alerts.alerts), 1, f"one alert for one held key: {heard}")
        self.assertEqual(self.notices(keypad), [notice])

    def click_away(self, keypad, notice):
        info = self.probe.info(notice)
        click((info["left"] + info["right"]) // 2, (info["top"] + info["bottom"]) // 2)
        self.wait_for_no_notice(keypad, "after a click on it", PROMPTLY)

    def test_a_rest_and_a_scan_pick_show_it_and_the_scan_goes_on(self):
        recorder, keypad = self.start_blocked_session("plain")
        self.probe.send(keypad.hwnd, WM_SYSCOMMAND, TYPE_BY_RESTING)
        keypad.move_to_key("7")
        notice = self.shown_notice(keypad, "a rest on 7")
        recorder.wait_for_keys(1, "the rest on 7")
        # Resting goes on while it is up: it is not a box.
        move_pointer(*keypad.body_point())
        keypad.move_to_key("8")
        recorder.wait_for_keys(2, "a rest on 8 with the notice up")
        self.assertEqual(self.shown_notice(keypad, "a rest on 8"), notice)
        move_pointer(*keypad.body_point())
        self.click_away(keypad, notice)
        watch = HighlightWatch(keypad, self._on_cleanup).started()
        for command in (SCAN_STEP_1_5_S, SCAN_WITH_A_SWITCH):
            self.probe.send(keypad.hwnd, WM_SYSCOMMAND, command)
        give_x_focus(recorder.title)
        shown = []
        for count, name in enumerate(("9", "4"), start=3):
            watch.wait_for(row_of(name), f"the row of {name}", fresh=True)
            press_keyboard_key("space")
            watch.wait_for(frozenset({KEY[name]}), name, fresh=True)
            press_keyboard_key("space")
            recorder.wait_for_keys(count, f"the switch on {name}")
            # Shown beside the keypad, the scan goes on under it to the next pick.
            shown.append(self.shown_notice(keypad, f"a scan's pick of {name}"))
            # Up since the scan began, for the switch: now for the key.
            wait_until(lambda: "cannot reach" in self.probe.text(shown[-1]),
                       f"the notice saying the pick of {name} cannot reach the recorder",
                       timeout=PROMPTLY)
        self.assertEqual(shown[0], shown[1], "the scan's second pick renewed the one notice")
        self.click_away(keypad, shown[1])
        self.assertEqual(recorder.keys_down(), [VK["7"], VK["8"], VK["9"], VK["4"]])

    def test_a_key_that_reaches_a_limited_program_says_nothing_and_ends_the_notice(self):
        limited = self.start_recorder("Recorder L", rect=(850, 500, 300, 200), limited=True)
        elevated, keypad = self.start_blocked_session("plain")
        keypad.click_key("7")
        self.shown_notice(keypad, "a click on 7 for the elevated recorder")
        limited.activate()
        keypad.click_key("8")
        self.assertEqual(limited.wait_for_keys(1, "a click on 8"), [VK["8"]])
        self.wait_for_no_notice(keypad, "once a key has reached the limited recorder", PROMPTLY)
        keypad.click_key("9")
        limited.wait_for_keys(2, "a click on 9")
        let_clock_run(0.5, "a notice would be up by now")
        self.assertEqual(self.notices(keypad), [])
        self.assertEqual(elevated.keys_down(), [VK["7"]])

    def test_scanning_in_front_of_an_administrators_program_says_the_switch_goes_unheard(self):
        # Windows' keyboard hook hears no key meant for a program of higher rights:
        # while such a program is in front, the switch's keys go to it.
        limited = self.start_recorder("Recorder L", rect=(850, 500, 300, 200), limited=True)
        elevated, keypad = self.start_blocked_session("plain")
        self.probe.send(keypad.hwnd, WM_SYSCOMMAND, SCAN_WITH_A_SWITCH)
        notice = self.shown_notice(keypad, "scanning chosen with the elevated recorder in front")
        text = self.probe.text(notice)
        self.assertIn("\u201cRecorder A\u201d", text)
        self.assertIn("cannot hear the switch", text)
        # Seen when the hook is put in afresh, every 2 s.
        limited.activate()
        self.wait_for_no_notice(keypad, "with the limited recorder in front",
                                SWITCH_HOOK_RENEWAL + PROMPTLY)
        elevated.activate()
        self.assertIn("cannot hear the switch",
                      self.probe.text(self.shown_notice(keypad, "the elevated recorder in front",
                                                        SWITCH_HOOK_RENEWAL + PROMPTLY)))

    def test_the_notice_follows_the_keypad_at_twice_its_size(self):
        recorder, keypad = self.start_blocked_session("plain")
        keypad.click_key("7")
        small = self.probe.info(self.shown_notice(keypad, "a click at 1x"))
        self.probe.send(keypad.hwnd, WM_SYSCOMMAND, SIZE_2X)
        wait_until(lambda: keypad.scale() == 2, "the keypad at 2x")
        notice = self.shown_notice(keypad, "the keypad growing")
        self.assertBesideTheKeypad(keypad, notice)
        large = self.probe.info(notice)
        self.assertGreater(large["right"] - large["left"], small["right"] - small["left"])
        # Its words grow with the keys: as many lines as at 1x, each twice as tall,
        # not the 1x text on one long thin line.
        self.assertGreaterEqual(large["bottom"] - large["top"],
                                1.8 * (small["bottom"] - small["top"]))


if __name__ == "__main__":
    unittest.main()
