"""Each click types its key as the keyboard does: the same scan code and
extended flag as the key pressed through X in the same run, and a key held
down repeats at the system's delay and rate."""

import time
import unittest

from harness import (KEY, SCAN, VK, KeypadTestCase, move_pointer, press_keyboard_key, scan_of,
                     wait_until, xdotool)

ORDINARY_KEYS = sorted((name for name in KEY if name in VK), key=lambda name: KEY[name])

# The X names of the keyboard's keys the ordinary keys stand for.
X_KEYS = {
    "escape": "Escape", "backspace": "BackSpace", "delete": "Delete", "enter": "Return",
    "space": "space", "decimal": "KP_Decimal", "multiply": "KP_Multiply",
    "subtract": "KP_Subtract", "tab": "Tab", "divide": "KP_Divide", "add": "KP_Add",
    "left": "Left", "up": "Up", "right": "Right", "down": "Down",
    **{digit: digit for digit in "0123456789"},
}
# Shift, Ctrl, Alt, their left and right keys, Caps Lock and Num Lock: what xdotool
# may press around a key to reach its symbol.
MODIFIER_KEYS = {0x10, 0x11, 0x12, 0x14, 0x90, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}

HOLD_SECONDS = 2.0
SHORT_PRESS_SECONDS = 0.3


def new_key_strokes(recorder, since):
    """The recorder's key messages after the first since, modifiers left out."""
    return [s for s in recorder.strokes()[since:] if s[1] not in MODIFIER_KEYS]


class KeystrokeTest(KeypadTestCase):

    def test_each_click_carries_the_scan_code_the_keyboard_gives_its_key(self):
        recorder, keypad = self.start_session("full")
        for name in ORDINARY_KEYS:
            with self.subTest(key=name):
                since = len(recorder.strokes())
                press_keyboard_key(X_KEYS[name])
                keyboard = wait_until(
                    lambda: [s for s in new_key_strokes(recorder, since) if s[0] == "up"]
                    and new_key_strokes(recorder, since),
                    f"the keyboard's {X_KEYS[name]} in the recorder")
                since = len(recorder.strokes())
                keypad.click_key(name)
                clicked = wait_until(lambda: len(recorder.strokes()) >= since + 2
                                     and recorder.strokes()[since:],
                                     f"a click on {name}")
                self.assertEqual([(kind, vk) for kind, vk, _ in clicked],
                                 [("down", VK[name]), ("up", VK[name])])
                self.assertEqual([(kind, scan_of(lparam)) for kind, _, lparam in clicked],
                                 [(kind, scan_of(lparam)) for kind, _, lparam in keyboard])
                # The tests' own table of scan codes is the keyboard's too.
                self.assertEqual(scan_of(clicked[0][2]), SCAN[name])

    def test_a_held_key_repeats_at_the_systems_delay_and_rate(self):
        delay_setting, speed = self.probe.keyboard_settings()
        delay = 0.25 * (delay_setting + 1)
        rate = 2.5 + 27.5 * speed / 31  # repeats a second
        recorder, keypad = self.start_session("full")
        for name in ("7", "backspace"):
            with self.subTest(key=name, delay=delay, rate=round(rate, 1)):
                since = len(recorder.strokes())
                move_pointer(*keypad.key_center(name))
                start = time.monotonic()
                xdotool("mousedown", 1)
                first_seen = None
                # Held for its time, watching for the first keystroke meanwhile.
                while time.monotonic() < start + HOLD_SECONDS:
                    if first_seen is None and new_key_strokes(recorder, since):
                        first_seen = time.monotonic()
                    time.sleep(0.005)
                xdotool("mouseup", 1)
                held = time.monotonic() - start
                typed = self.strokes_before_marker(recorder, keypad, since)
                self.assertEqual(typed, [(kind, VK[name]) for kind in ("down", "up")]
                                 * (len(typed) // 2), "each repeat a press and a release")
                count = len(typed) // 2
                self.assertIsNotNone(first_seen, "nothing typed while the key was held")
                # The button went down after start, the key went in before it was seen.
                self.assertGreaterEqual(first_seen - start, delay - 0.02,
                                        f"the first keystroke came before the {delay} s delay")
                # Timers come late under load, never early: a wide range below, a firm one above.
                expected = 1 + (held - delay) * rate
                self.assertLessEqual(count, 2 + expected * 1.15, f"held {held:.2f} s")
                self.assertGreaterEqual(count, max(3, expected / 4), f"held {held:.2f} s")

    def test_a_press_shorter_than_the_delay_types_once(self):
        delay_setting, _ = self.probe.keyboard_settings()
        if 0.25 * (delay_setting + 1) < SHORT_PRESS_SECONDS + 0.1:
            self.skipTest("the system's keyboard delay is too short for a press of 0.3 s")
        recorder, keypad = self.start_session("full")
        for name in ("7", "backspace"):
            with self.subTest(key=name):
                since = len(recorder.strokes())
                move_pointer(*keypad.key_center(name))
                xdotool("mousedown", 1, "sleep", SHORT_PRESS_SECONDS, "mouseup", 1)
                self.assertEqual(self.strokes_before_marker(recorder, keypad, since),
                                 [("down", VK[name]), ("up", VK[name])])

    def strokes_before_marker(self, recorder, keypad, since):
        """Clicks a marker key and returns what came before it, as (kind, key) pairs:
        anything the held key still sent has arrived by then."""
        keypad.click_key("0")
        strokes = wait_until(
            lambda: [(kind, vk) for kind, vk, _ in recorder.strokes()[since:]][-1:]
            == [("up", VK["0"])] and recorder.strokes()[since:],
            "the marker key after the press")
        return [(kind, vk) for kind, vk, _ in strokes[:-2]]


if __name__ == "__main__":
    unittest.main()
