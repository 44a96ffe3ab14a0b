"""The digit keys type digits whatever the keyboard layout.

Each Wine process reads the X keyboard map when it starts and again when the X
server announces a new one, so the wineserver and services of the run need no
restart. The programs of a case start after its layout is set, and the layout
goes back to US after them, whatever the outcome."""

import subprocess
import unittest

from harness import (SCAN, TARGET_REFRESH_SECONDS, VK, KeypadTestCase, activate_window,
                     let_clock_run, scan_of, wait_until)

DIGITS = "1234567890"
CASES = [
    # (X layout, build, the order in which the digit keys are clicked into the recorder,
    #  whether the main-row key types the digit there with no modifier)
    ("fr", "full", "1234567890", False),
    ("be", "plain", "0987654321", False),
    ("de", "full", "5061728394", True),
    ("us", "plain", "9081726354", True),
]


def set_layout(name):
    subprocess.run(["setxkbmap", name], check=True, timeout=30)


class LayoutTest(KeypadTestCase):

    def test_digit_keys_type_digits_on_every_layout(self):
        for layout, build, order, plain_key in CASES:
            with self.case(layout=layout, build=build):
                # Registered first, so it runs after the programs of the case have ended.
                self._on_cleanup(lambda: set_layout("us"))
                set_layout(layout)

                editor, edit = self.start_notepad()
                recorder = self.start_recorder("Recorder A")
                activate_window(self.probe, editor)
                keypad = self.start_keypad(build)
                if build == "full":
                    keypad.restore()
                    activate_window(self.probe, editor)
                for digit in DIGITS:
                    keypad.click_key(digit)
                self.wait_for_text(edit, DIGITS)

                recorder.activate()
                let_clock_run(3 * TARGET_REFRESH_SECONDS,
                              "the keypad looks for a new target every 480 ms")
                for digit in order:
                    keypad.click_key(digit)
                wait_until(lambda: len(recorder.characters()) >= len(order),
                           lambda: f"{order!r} in the recorder (it has {recorder.characters()!r})")
                recorder.wait_for_releases(f"clicks on {order}")
                self.assertEqual(recorder.characters(), order)
                self.assertEqual(recorder.held_modifiers()[-1], 0, "a modifier was left down")
                if plain_key:
                    # Where the key types the digit, the key itself goes, with its scan code.
                    self.assertEqual([(kind, vk, scan_of(lparam)) for kind, vk, lparam
                                      in recorder.strokes()],
                                     [(kind, VK[digit], SCAN[digit]) for digit in order
                                      for kind in ("down", "up")])
                self.assertEqual(self.probe.text(edit), DIGITS)


if __name__ == "__main__":
    unittest.main()
