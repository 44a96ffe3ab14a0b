"""At hand and out of the way: the keypad fades when not in use and comes back
under the pointer, still typing when faded; its hotkey shows and hides it with
the application left in front, and a hotkey held by another program is said to
be in use rather than lost in silence.
"""

import subprocess
import unittest

from harness import (BUILDS, POINTER_AWAY, SC_MINIMIZE, TITLES, VK, WM_SYSCOMMAND, KeypadTestCase,
                     click, give_x_focus, let_clock_run, move_pointer, press_keyboard_key,
                     wait_until, x_window)

FADE = 0x0600
SETTINGS = 0x0500
MOD_SHIFT, MOD_WIN = 0x0004, 0x0008
VK_K = 0x4B
FULL_OPACITY = 0xFFFFFFFF
FADE_AFTER = 1.5  # s with the pointer away


def opacity(x_window_id):
    """The X window's _NET_WM_WINDOW_OPACITY, the way Wine passes on a layered
    window's alpha; none set is fully opaque."""
    result = subprocess.run(["xprop", "-id", str(x_window_id), "_NET_WM_WINDOW_OPACITY"],
                            capture_output=True, text=True, timeout=30, check=True)
    if "=" not in result.stdout:
        return FULL_OPACITY
    return int(result.stdout.split("=")[1].strip().split(",")[0], 0)


class AtHandTest(KeypadTestCase):

    def test_an_idle_keypad_fades_and_comes_back_under_the_pointer(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                window = x_window(TITLES[build])
                self.assertEqual(opacity(window), FULL_OPACITY)
                self.probe.send(keypad.hwnd, WM_SYSCOMMAND, FADE)
                move_pointer(*POINTER_AWAY)
                wait_until(lambda: opacity(window) < FULL_OPACITY // 2,
                           "the keypad faded with the pointer away")
                move_pointer(*keypad.body_point())
                wait_until(lambda: opacity(window) == FULL_OPACITY,
                           "the keypad opaque again under the pointer")
                move_pointer(*POINTER_AWAY)
                wait_until(lambda: opacity(window) < FULL_OPACITY // 2, "faded again")
                # A faded keypad still takes clicks.
                keypad.click_key("7")
                self.assertEqual(recorder.wait_for_keys(1, "a click on the faded 7"), [VK["7"]])
                self.assertForeground(recorder.hwnd)

    def start_fading(self, build):
        """A session with fade chosen: the recorder, the keypad and its X window."""
        recorder, keypad = self.start_session(build)
        self.probe.send(keypad.hwnd, WM_SYSCOMMAND, FADE)
        return recorder, keypad, x_window(TITLES[build])

    def test_a_click_right_after_the_return_from_fading_types(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad, window = self.start_fading(build)
                for number in range(1, 6):
                    move_pointer(*POINTER_AWAY)
                    wait_until(lambda: opacity(window) < FULL_OPACITY // 2,
                               f"the keypad faded before click {number}")
                    move_pointer(*keypad.body_point())
                    wait_until(lambda: opacity(window) == FULL_OPACITY,
                               f"the keypad opaque again before click {number}")
                    # No pause: the user clicks as soon as it is back.
                    keypad.click_key("7")
                    self.assertEqual(recorder.wait_for_keys(number, f"click {number} on 7"),
                                     [VK["7"]] * number)
                self.assertForeground(recorder.hwnd)

    def test_it_never_fades_under_its_own_menu(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad, window = self.start_fading(build)
                click(*keypad.body_point(), button=3)
                menu = wait_until(lambda: self.probe.find("#32768"), "the window menu")
                wait_until(lambda: self.probe.info(menu).get("visible"), "the menu shown")
                # Onto the menu, low down and off the keypad.
                shape, bounds = self.probe.info(menu), keypad.info()
                onto = ((shape["left"] + shape["right"]) // 2, shape["bottom"] - 5)
                self.assertGreater(onto[1], bounds["bottom"], "the menu ends on the keypad")
                move_pointer(*onto)
                let_clock_run(2 * FADE_AFTER, "the menu open longer than the fade's wait")
                self.assertTrue(self.probe.info(menu).get("visible"), "the menu closed")
                self.assertEqual(opacity(window), FULL_OPACITY, "faded under its own menu")
                # A click elsewhere closes the menu and leaves the pointer away.
                target = self.probe.info(recorder.hwnd)
                click((target["left"] + target["right"]) // 2,
                      (target["top"] + target["bottom"]) // 2)
                wait_until(lambda: not self.probe.info(menu).get("visible"), "the menu closed")
                wait_until(lambda: opacity(window) < FULL_OPACITY // 2,
                           "the keypad faded after its menu closed")

    def test_the_hotkey_shows_and_hides_the_keypad(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder = self.start_recorder("Recorder A")
                recorder.activate()
                keypad = self.start_keypad(build)
                if build == "plain":  # the full build starts minimized
                    self.probe.send(keypad.hwnd, WM_SYSCOMMAND, SC_MINIMIZE)
                    wait_until(lambda: keypad.info()["iconic"], "the keypad minimized")
                recorder.activate()
                give_x_focus("Recorder A")
                press_keyboard_key("super+shift+k")
                wait_until(lambda: not keypad.info()["iconic"] and keypad.info()["visible"],
                           "the hotkey to restore the keypad")
                self.assertForeground(recorder.hwnd, "after the hotkey restored the keypad")
                self.assertEqual(self.probe.z_order()[0], keypad.hwnd, "not on top")
                press_keyboard_key("super+shift+k")
                wait_until(lambda: keypad.info()["iconic"], "the hotkey again to minimize it")
                self.assertForeground(recorder.hwnd, "after the hotkey minimized the keypad")
                self.assertNotIn(VK_K, recorder.keys_down(), "the hotkey's K was typed")

    def test_a_hotkey_held_by_another_program_is_said_to_be_in_use(self):
        self.probe.hold_hotkey(MOD_WIN | MOD_SHIFT, VK_K)
        self.addCleanup(self.probe.release_hotkey)
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                self.assertTrue(keypad.process.running())
                self.probe.post(keypad.hwnd, WM_SYSCOMMAND, SETTINGS)
                box = keypad.settings_box()
                button = keypad.box_button(box, "Hotkey")
                self.assertEqual(self.probe.text(button),
                                 "Hotkey Win+Shift+K (in use by another program)")


if __name__ == "__main__":
    unittest.main()
