"""Assistive programs find every key by name and press it without a mouse.

Another process reads the keys through the accessibility interfaces, as a screen
reader, voice control or switch software does, and presses them through their
default action (tests/e2e/accessibility_client.cpp).
"""

import subprocess
import unittest

from harness import (BIN_DIR, BUILDS, KEY, KEY_COUNT, KEY_NAMES, TIMEOUT, TITLES, VK,
                     KeypadTestCase, parse_fields, wine_environment)

ROLE_SYSTEM_PUSHBUTTON = 43


def assistive_client(*args):
    """Runs the client once and returns its answer lines, each split into fields."""
    result = subprocess.run(["wine", str(BIN_DIR / "e2e_accessibility_client.exe"),
                             *map(str, args)], env=wine_environment(), capture_output=True,
                            text=True, timeout=2 * TIMEOUT)
    lines = [line.strip() for line in result.stdout.splitlines() if line.strip()]
    if result.returncode != 0:
        raise AssertionError(f"accessibility client {args} ended with {result.returncode}: "
                             f"{lines}")
    return [(kind, parse_fields(rest)) for kind, _, rest in
            (line.partition(" ") for line in lines)]


class AccessibilityTest(KeypadTestCase):

    def read_keys(self, keypad):
        answer = assistive_client("keys", f"{keypad.hwnd:x}")
        pad = [fields for kind, fields in answer if kind == "keypad"]
        keys = [fields for kind, fields in answer if kind == "key"]
        return pad, keys

    def test_every_key_is_a_named_push_button_in_index_order(self):
        for build in BUILDS:
            with self.case(build=build):
                _, keypad = self.start_session(build)
                pad, keys = self.read_keys(keypad)
                self.assertEqual([p["name"] for p in pad], [TITLES[build]])
                self.assertEqual(len(keys), KEY_COUNT)
                self.assertEqual([k["name"] for k in keys], KEY_NAMES)
                self.assertEqual({int(k["role"]) for k in keys}, {ROLE_SYSTEM_PUSHBUTTON})
                self.assertEqual({k["action"] for k in keys}, {"Press"})
                # The keys are listed as the key windows in index order.
                self.assertEqual([int(k["hwnd"], 16) for k in keys],
                                 [keypad.key_window(name) for name in
                                  sorted(KEY, key=KEY.get)])

    def test_pressing_keys_through_their_default_action_types_them(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                for count, name in enumerate(("7", "backspace"), start=1):
                    answer = assistive_client("press", f"{keypad.key_window(name):x}")
                    self.assertEqual(answer, [("pressed", {"hr": "00000000"})])
                    recorder.wait_for_keys(count, f"the default action of {name}")
                self.assertEqual(recorder.keys_down(), [VK["7"], VK["backspace"]])
                recorder.wait_for_releases("the default actions")
                self.assertEqual([(kind, vk) for kind, vk, _ in recorder.strokes()],
                                 [("down", VK["7"]), ("up", VK["7"]),
                                  ("down", VK["backspace"]), ("up", VK["backspace"])])
                self.assertForeground(recorder.hwnd, "the keypad took the foreground")


if __name__ == "__main__":
    unittest.main()
