"""Typing without clicking: resting the pointer on a key, or scanning with one switch.

The switch is Space on the keyboard, pressed through X; a program of its own
process follows the scan's highlight through the accessibility interfaces, as
a screen reader or switch software does (tests/e2e/accessibility_client.cpp).
"""

import re
import time
import unittest

from harness import (BUILDS, IDOK, KEY, VK, WM_COMMAND, WM_SYSCOMMAND, HighlightWatch,
                     KeypadTestCase, give_x_focus, key_at, let_clock_run, move_pointer,
                     press_keyboard_key, row_of, wait_until, xdotool)

TYPE_BY_CLICKING, TYPE_BY_RESTING, SCAN_WITH_A_SWITCH = 0x0050, 0x0060, 0x0070
SCAN_STEP_1_5_S, SCAN_STEP_2_S = 0x0230, 0x0240
REST_SECONDS = 1.0  # the rest time a keypad starts with


class WithoutClickingTest(KeypadTestCase):

    def choose(self, keypad, *commands):
        for command in commands:
            self.probe.send(keypad.hwnd, WM_SYSCOMMAND, command)

    def test_resting_on_a_key_types_it_once(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                self.choose(keypad, TYPE_BY_RESTING)
                keypad.move_to_key("7")
                recorder.wait_for_keys(1, "a rest on 7")
                let_clock_run(3 - REST_SECONDS, "the pointer rests on 7 for 3 s in all")
                self.assertEqual(recorder.keys_down(), [VK["7"]], f"{build} build")

    def test_passing_over_a_row_of_keys_types_nothing(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                self.choose(keypad, TYPE_BY_RESTING)
                for name in ("escape", "7", "8", "9", "multiply", "divide", "minimize"):
                    keypad.move_to_key(name)
                    time.sleep(0.15)  # the pointer passes at 150 ms a key
                move_pointer(*keypad.body_point())
                let_clock_run(2 * REST_SECONDS, "a rest on any key would have typed by now")
                self.assertEqual(recorder.keys_down(), [], f"{build} build")
                self.assertTrue(keypad.process.running())

    def test_close_survives_a_rest_shorter_than_twice_the_rest_time(self):
        for build in BUILDS:
            with self.case(build=build):
                _, keypad = self.start_session(build)
                self.choose(keypad, TYPE_BY_RESTING)
                keypad.move_to_key("close")
                let_clock_run(1.5, "the pointer rests on close for 1.5 s")
                move_pointer(*keypad.body_point())
                let_clock_run(0.3, "a close under way would have run by now")
                self.assertTrue(keypad.process.running(), f"{build} build: closed by a rest")
                self.assertTrue(keypad.info()["visible"])

    def test_one_switch_types_seven_backspace_and_a_space(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                give_x_focus(recorder.title)
                press_keyboard_key("space")
                recorder.wait_for_keys(1, "Space from the keyboard, before any scan")

                watch = HighlightWatch(keypad, self._on_cleanup).started()
                self.choose(keypad, SCAN_STEP_1_5_S, SCAN_WITH_A_SWITCH)
                for count, name in enumerate(("7", "backspace", "space"), start=2):
                    watch.wait_for(row_of(name), f"the row of {name}", fresh=True)
                    press_keyboard_key("space")
                    watch.wait_for(frozenset({KEY[name]}), name, fresh=True)
                    press_keyboard_key("space")
                    recorder.wait_for_keys(count, f"the switch on {name}")
                # The switch's own Spaces never arrive: only the keypad's Space key did.
                self.assertEqual(recorder.keys_down(),
                                 [VK["space"], VK["7"], VK["backspace"], VK["space"]],
                                 f"{build} build")

                self.choose(keypad, TYPE_BY_CLICKING)
                watch.wait_for(frozenset(), "nothing")
                press_keyboard_key("space")
                recorder.wait_for_keys(5, "Space from the keyboard, after the scan")
                self.assertEqual(recorder.keys_down()[-1], VK["space"])


    def test_a_rest_opens_about_once_and_a_rest_on_ok_closes_it(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                self.choose(keypad, TYPE_BY_RESTING)
                keypad.move_to_key("about")
                box = keypad.about_box()
                # Closed from the keyboard, the pointer left where it was: no second box.
                self.probe.post(box, WM_COMMAND, IDOK)
                wait_until(lambda: not self.probe.info(box)["exists"], "the About box closed")
                let_clock_run(3 * REST_SECONDS, "a second rest on About would have opened it")
                self.assertEqual(self.shown_boxes(keypad), [], f"{build}: About opened again")

                # Off the key and back: a new rest, a new box.
                move_pointer(*keypad.body_point())
                let_clock_run(0.3, "the pointer off the key")
                keypad.move_to_key("about")
                box = keypad.about_box()
                ok_button = next(c for c in self.probe.children(box)
                                 if self.probe.info(c)["id"] == IDOK)
                # The box opens beside the keypad: dragged so that OK lies over a key.
                button, shown = self.probe.info(ok_button), self.probe.info(box)
                key = keypad.key_center("8")
                self.probe.move(box, shown["left"] + key[0] - button["client_x"] - button["client_w"] // 2,
                                shown["top"] + key[1] - button["client_y"] - button["client_h"] // 2)
                button = self.probe.info(ok_button)
                point = (button["client_x"] + button["client_w"] // 2,
                         button["client_y"] + button["client_h"] // 2)
                self.assertIsNotNone(self.key_beneath(keypad, *point), "no key beneath OK")
                move_pointer(*point)
                counting = wait_until(lambda: re.fullmatch(r"OK \d\.\d", self.probe.text(ok_button)),
                                      "the rest counting down on OK")
                wait_until(lambda: not self.probe.info(box)["exists"], "a rest on OK to close the box")
                self.assertLessEqual(float(counting.group(0)[3:]), REST_SECONDS)
                self.assertForeground(recorder.hwnd, "the box closed: the keypad took the foreground")
                # The pointer stays on whatever lies beneath OK: it types nothing.
                let_clock_run(3 * REST_SECONDS, "a rest on the key beneath would have typed")
                self.assertEqual(recorder.keys_down(), [], f"{build}: the key beneath OK typed")
                self.assertEqual(self.shown_boxes(keypad), [])

    def key_beneath(self, keypad, x, y):
        """The key of the keypad at a point of the screen, or None."""
        info = keypad.info()
        k = keypad.scale(info)
        return key_at((x - info["client_x"]) // k, (y - info["client_y"]) // k)

    def shown_boxes(self, keypad):
        return [w for w in self.probe.owned(keypad.hwnd) if self.probe.info(w).get("visible")]

    def test_two_quick_presses_pick_a_row_and_then_its_first_key(self):
        # Each pick starts the scan again at the first row, whose first step lasts
        # 3 s at a step of 2 s: the next pair lands on a row, whichever, and so
        # types the first key of a row. A press lost anywhere types nothing.
        first_keys = {VK[name] for name in ("escape", "backspace", "delete", "enter")}
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                self.choose(keypad, SCAN_STEP_2_S, SCAN_WITH_A_SWITCH)
                presses = 0
                for where in ("body", "key"):
                    for pause in (0.15, 0.3):
                        with self.subTest(where=where, pause=pause):
                            move_pointer(*(keypad.body_point() if where == "body"
                                           else keypad.key_center("5")))
                            # From press to press: on the body, within a double click's time.
                            xdotool("mousedown", "1", "sleep", "0.05", "mouseup", "1",
                                    "sleep", f"{pause - 0.05:.2f}",
                                    "mousedown", "1", "sleep", "0.05", "mouseup", "1")
                            presses += 1
                            recorder.wait_for_keys(presses, f"two presses {pause} s apart")
                            self.assertIn(recorder.keys_down()[-1], first_keys)
                            let_clock_run(0.5, "the picked key's flash, when the switch is not heard")
                self.assertEqual(len(recorder.keys_down()), presses)

if __name__ == "__main__":
    unittest.main()
