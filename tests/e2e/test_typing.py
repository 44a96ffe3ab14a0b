"""Clicking the keypad types into the application the user works in."""

import time
import unittest

from harness import (BUILDS, KEY, KEYMSG_PRESS, MAINCMD_ABOUT, SC_MINIMIZE, SCAN,
                     TARGET_REFRESH_SECONDS, VK, WM_COMMAND, WM_SYSCOMMAND, KeypadTestCase,
                     activate_window, click, give_x_focus, let_clock_run, press_button,
                     press_keyboard_key, release_button, scan_of, wait_until, xdotool)

ORDINARY_KEYS = sorted((name for name in KEY if name in VK), key=lambda name: KEY[name])


class TypingTest(KeypadTestCase):

    def test_every_key_types_its_own_code_and_the_application_stays_active(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                for count, name in enumerate(ORDINARY_KEYS, start=1):
                    keypad.click_key(name)
                    typed = recorder.wait_for_keys(count, f"a click on {name}")
                    self.assertEqual(typed[-1], VK[name], f"{build} build, key {name}")
                self.assertEqual(recorder.keys_down(), [VK[name] for name in ORDINARY_KEYS])
                # One press and one release per click, each with the key's scan code
                # and extended flag (compared with the keyboard's in test_keystrokes).
                recorder.wait_for_releases("the clicks")
                strokes = recorder.strokes()
                self.assertEqual([(kind, vk, scan_of(lparam)) for kind, vk, lparam in strokes],
                                 [(kind, VK[name], SCAN[name]) for name in ORDINARY_KEYS
                                  for kind in ("down", "up")])
                self.assertForeground(recorder.hwnd, "the keypad took the foreground")

    def test_each_click_of_a_quick_double_click_types(self):
        recorder, keypad = self.start_session("full")
        keypad.click_key("5", repeat=2)
        recorder.wait_for_keys(2, "a double click")
        keypad.click_key("6")
        self.assertEqual(recorder.wait_for_keys(3, "one more click"), [VK["5"], VK["5"], VK["6"]])

    def test_taps_right_after_a_restore_type_once_each(self):
        # A tap, as touch screens and pens give it: press and release with no time
        # between them, while the restore has just made the keypad the active window.
        rounds = 20
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                for round_ in range(rounds):
                    if keypad.info()["iconic"]:
                        keypad.restore()
                    for name in ("7", "4"):
                        keypad.move_to_key(name)
                        xdotool("click", 1)
                    # Posted messages go before input still on its way from X: a
                    # minimize posted at once could hide the key before its tap arrived.
                    recorder.wait_for_keys(2 * (round_ + 1), f"the taps of round {round_ + 1}")
                    self.probe.post(keypad.hwnd, WM_SYSCOMMAND, SC_MINIMIZE)
                    wait_until(lambda: keypad.info()["iconic"], "the keypad minimized")
                # A person's click at the end marks the point by which every tap has arrived.
                keypad.restore()
                recorder.activate()
                keypad.click_key("0")
                expected = [VK["7"], VK["4"]] * rounds + [VK["0"]]
                typed = wait_until(lambda: recorder.keys_down()[-1:] == [VK["0"]]
                                   and recorder.keys_down(),
                                   lambda: f"the closing click after the taps; the recorder has "
                                           f"{[hex(vk) for vk in recorder.keys_down()]}")
                self.assertEqual(typed, expected, f"{build} build")

    def test_right_and_middle_clicks_type_nothing(self):
        recorder, keypad = self.start_session("full")
        keypad.click_key("7", button=3)
        keypad.click_key("8", button=2)
        # A left click afterwards marks the point by which anything sent has arrived.
        keypad.click_key("9")
        self.assertEqual(recorder.wait_for_keys(1, "the closing left click"), [VK["9"]])

    def test_the_key_under_the_released_button_is_the_one_typed(self):
        cases = [
            # (pressed on, released on, typed)
            ("1", "2", [VK["2"]]),
            ("add", "left", [VK["left"]]),
            ("3", None, []),  # released over the bare body
        ]
        recorder, keypad = self.start_session("full")
        typed_so_far = []
        for pressed, released, typed in cases:
            with self.subTest(pressed=pressed, released=released):
                press_button(*keypad.key_center(pressed))
                release_button(*(keypad.key_center(released) if released else keypad.body_point()))
                keypad.click_key("0")
                typed_so_far += typed + [VK["0"]]
                self.assertEqual(recorder.wait_for_keys(len(typed_so_far), "a marker click"),
                                 typed_so_far)

    def test_a_release_types_only_after_its_own_press(self):
        # A press on 7 let go away from the keypad; then a press taken by the
        # window menu or by the About box, let go on a key once they have gone.
        # Neither release ends a press on the keys: nothing is typed.
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                target = self.probe.info(recorder.hwnd)
                away = (target["right"] - 10, target["bottom"] - 10)
                typed = []
                for taken_by in ("the window menu", "the About box"):
                    with self.subTest(taken_by=taken_by):
                        typed += self.release_alone(keypad, recorder, away, taken_by)
                        keypad.click_key("0")
                        typed.append(VK["0"])
                        self.assertEqual(recorder.wait_for_keys(len(typed), "a marker click"),
                                         typed)

    def release_alone(self, keypad, recorder, away, taken_by):
        """A press on 7 let go at away, then a release alone on a key, its press
        taken by taken_by; answers what the keypad typed meanwhile on purpose."""
        press_button(*keypad.key_center("7"))
        release_button(*away)
        typed = []
        if taken_by == "the window menu":
            # Opened below and right of 3, so the press on 3 lands beside it.
            keypad.open_window_menu(at=keypad.art_point(300, 230))
            key = "3"
            press_button(*keypad.key_center(key))
            wait_until(lambda: not keypad.shown_menu(), "the press to close the menu")
            # Leaving its menu, the keypad drops the button messages queued for it:
            # 0 pressed by the accessibility action (a message it keeps) is typed
            # once it is past that, and the release then comes alone, as on Windows.
            self.probe.post(keypad.key_window("0"), KEYMSG_PRESS)
            typed.append(VK["0"])
            recorder.wait_for_keys(len(recorder.keys_down()) + 1, "the keypad past its menu")
        else:
            self.probe.post(keypad.hwnd, WM_COMMAND, MAINCMD_ABOUT)
            box = keypad.about_box()
            ok = keypad.box_button(box, "OK")
            wait_until(lambda: self.probe.foreground()["focus"] == ok, "the focus on OK")
            give_x_focus(self.probe.info(box)["title"])
            key = "decimal"  # the bottom row, beside the box
            press_button(*keypad.key_center(key))
            # Enter closes it as input after the press, so the press finds the box
            # open; a command posted to it would come first.
            press_keyboard_key("Return")
            wait_until(lambda: not self.probe.info(box)["exists"], "the About box closed")
        release_button(*keypad.key_center(key))
        return typed

    def test_keystrokes_follow_the_user_to_another_application(self):
        first = self.start_recorder("Recorder A", (500, 500, 300, 200))
        second = self.start_recorder("Recorder B", (850, 500, 300, 200))
        first.activate()
        keypad = self.start_keypad("plain")
        keypad.click_key("1")
        self.assertEqual(first.wait_for_keys(1, "a click"), [VK["1"]])

        second.activate()
        let_clock_run(3 * TARGET_REFRESH_SECONDS, "the keypad looks for a new target every 480 ms")
        keypad.click_key("2")
        self.assertEqual(second.wait_for_keys(1, "a click"), [VK["2"]])
        self.assertForeground(second.hwnd)

        # The user turns back to the first application: the keys follow again.
        first.activate()
        let_clock_run(3 * TARGET_REFRESH_SECONDS, "the keypad looks for a new target every 480 ms")
        keypad.click_key("3")
        self.assertEqual(first.wait_for_keys(2, "a click"), [VK["1"], VK["3"]])
        self.assertEqual(second.keys_down(), [VK["2"]])

    def test_a_key_right_after_a_switch_goes_to_the_program_switched_to(self):
        # The user works in Notepad, clicks into the recorder and taps a key a
        # moment later, before the keypad's own look at the foreground comes round.
        for build in BUILDS:
            with self.case(build=build):
                editor, edit = self.start_notepad()
                recorder = self.start_recorder("Recorder A", (700, 450, 300, 200))
                activate_window(self.probe, editor)
                keypad = self.start_keypad(build)
                if build == "full":
                    keypad.restore()
                info = recorder.probe.info(recorder.hwnd)
                into_recorder = (info["client_x"] + 150, info["client_y"] + 100)
                for count, pause in enumerate((0.05, 0.3, 0.1, 0.25, 0.15, 0.2), start=1):
                    activate_window(self.probe, editor)
                    let_clock_run(1.0, "the user rests in Notepad; the keypad's refresh sees it")
                    click(*into_recorder)
                    time.sleep(pause)  # the user's pause between the two clicks
                    keypad.click_key("7")
                    recorder.wait_for_keys(count, f"a key {pause:.2f} s after the switch")
                    self.assertEqual(self.probe.text(edit), "", f"{build}: a key went to Notepad")
                self.assertEqual(recorder.keys_down(), [VK["7"]] * 6)

    def test_the_window_in_front_at_start_stays_in_front_and_is_the_first_target(self):
        # Another application is open, but only the one in front when the keypad
        # starts may receive its first key; the start takes nothing from it.
        for build in BUILDS:
            with self.case(build=build):
                other = self.start_recorder("Recorder B", (850, 500, 300, 200))
                front = self.start_recorder("Recorder A", (500, 500, 300, 200))
                other.activate()
                front.activate()
                keypad = self.start_keypad(build)
                self.assertForeground(front.hwnd, "just after the start")
                press_keyboard_key("5")  # typed on the keyboard at once
                self.assertEqual(front.wait_for_keys(1, "a key typed after the start"), [VK["5"]])
                if build == "full":
                    keypad.restore()
                    self.assertForeground(front.hwnd, "after the restore")
                keypad.click_key("8")
                self.assertEqual(front.wait_for_keys(2, "a click"), [VK["5"], VK["8"]])
                self.assertEqual(other.keys_down(), [])
                self.assertForeground(front.hwnd)

    def test_a_real_editor_receives_the_text(self):
        editor, edit = self.start_notepad()
        activate_window(self.probe, editor)
        keypad = self.start_keypad("plain")
        for name in ("7", "4", "decimal", "enter", "1", "space", "2", "backspace", "add", "3"):
            keypad.click_key(name)
        # The decimal key is the numeric keypad's: it types a point; add types a plus.
        expected = "74.\r\n1 +3"
        self.wait_for_text(edit, expected)
        self.assertForeground(editor)


if __name__ == "__main__":
    unittest.main()
