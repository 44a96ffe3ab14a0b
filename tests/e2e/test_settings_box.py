"""The Settings box, worked as a person who cannot click works it: by resting the
pointer on its buttons, or with a switch through the scan. The key recorder is in
front, and nothing is clicked or typed but the switch.
"""

import unittest

import time

from harness import (BUILDS, KEY, KEYPAD_HEIGHT, KEYPAD_WIDTH, POINTER_AWAY, TIMEOUT, VK,
                     WM_COMMAND, WM_SYSCOMMAND, HighlightWatch, KeypadTestCase, click,
                     give_x_focus, let_clock_run, move_pointer, press_keyboard_key, row_of,
                     save_png, screenshot, wait_until, xdotool)

TYPE_BY_CLICKING, TYPE_BY_RESTING, SCAN_WITH_A_SWITCH = 0x0050, 0x0060, 0x0070
SCAN_STEP_1_S, SCAN_STEP_2_S = 0x0220, 0x0240
SETTINGS = 0x0500
BM_GETCHECK = 0x00F0
IDCANCEL = 2
KEEP_SECONDS = 15

SIZE_ROW = frozenset({"Automatic size", "Size 1x", "Size 2x", "Size 3x"})
SWITCH_ROW = frozenset({"Space", "Enter", "Insert", "Two switches: Space steps, Enter picks"})


class SettingsBoxTest(KeypadTestCase):

    def choose(self, keypad, *commands):
        for command in commands:
            self.probe.send(keypad.hwnd, WM_SYSCOMMAND, command)

    def open_settings(self, keypad):
        # Posted: the box's own loop runs until it closes.
        self.probe.post(keypad.hwnd, WM_SYSCOMMAND, SETTINGS)
        return keypad.settings_box()

    def rest_on(self, button):
        info = self.probe.info(button)
        move_pointer(info["client_x"] + info["client_w"] // 2,
                     info["client_y"] + info["client_h"] // 2)

    def checked(self, button):
        return self.probe.send(button, BM_GETCHECK) == 1

    def gone(self, box, what):
        wait_until(lambda: not self.probe.info(box)["exists"], what, timeout=TIMEOUT)

    def switch(self, key="space"):
        press_keyboard_key(key)

    def pick(self, watch, row, name, key="space"):
        """Waits for the row, picks it, waits for the button, picks it. The scan's
        step must leave room for the watch to see the highlight and for xdotool
        to start under load: at 0.5 s, and even at 1 s on a loaded machine, the press
        came after the next step now and then."""
        watch.wait_for(row, f"the row of {name!r}", fresh=True)
        self.switch(key)
        watch.wait_for({name}, repr(name), fresh=True)
        self.switch(key)

    def pick_alone(self, watch, name, key="space"):
        """A button alone in its row: the row's press and the button's, at once."""
        watch.wait_for({name}, f"the row of {name!r}", fresh=True)
        xdotool("key", key, key)  # pressed and released in turn, well within a step

    def settled_picture(self, box):
        """The box's client area once its painting is done: two pictures alike."""
        info = self.probe.info(box)
        area = (info["client_x"], info["client_y"], info["client_w"], info["client_h"])
        pictures = [screenshot(*area)]

        def settled():
            time.sleep(0.2)  # two looks apart, the second after any paint in between
            pictures.append(screenshot(*area))
            return pictures[-1].data == pictures[-2].data

        wait_until(settled, "the box painted")
        return area, pictures[-1]

    def test_a_size_chosen_by_a_rest_lays_the_box_out_whole_on_the_screen_with_nothing_old_left(self):
        recorder, keypad = self.start_session("plain")
        self.choose(keypad, TYPE_BY_RESTING)
        keypad.drag_body(0, 200)  # where it was seen to leave the screen
        box = self.open_settings(keypad)
        size = keypad.box_button(box, "Size 2x")
        self.rest_on(size)
        wait_until(lambda: keypad.info()["client_w"] == 2 * KEYPAD_WIDTH,
                   "the keypad at twice its size")
        move_pointer(*POINTER_AWAY)
        wait_until(lambda: self.checked(size) and self.probe.text(size) == "Size 2x",
                   "Size 2x chosen, its rest over")
        left, top, right, bottom = self.probe.work_area(keypad.hwnd)
        for window in (box, keypad.box_button(box, "Close")):
            info = self.probe.info(window)
            self.assertTrue(left <= info["left"] and info["right"] <= right and
                            top <= info["top"] and info["bottom"] <= bottom,
                            f"{info['title']!r} at {info['left'], info['top'], info['right'], info['bottom']}"
                            f" leaves the work area {left, top, right, bottom}")
        area, relaid = self.settled_picture(box)
        x, y, w, h = area
        save_png(x, y, x + w, y + h, self.output_dir / "box-laid-out-again.png")
        at = self.probe.info(box)["left"], self.probe.info(box)["top"]

        # The same box opened afresh at this size is the picture it must show.
        self.probe.post(box, WM_COMMAND, IDCANCEL)
        self.gone(box, "the box closed")
        box = self.open_settings(keypad)
        self.assertEqual((self.probe.info(box)["left"], self.probe.info(box)["top"]), at,
                         "the box opens elsewhere at this size")
        _, fresh = self.settled_picture(box)
        differing = sum(1 for i in range(0, len(fresh.data), 3)
                        if fresh.data[i:i + 3] != relaid.data[i:i + 3])
        if differing:
            save_png(x, y, x + w, y + h, self.output_dir / "box-opened-afresh.png")
        self.assertEqual(differing, 0, "pixels of the box laid out again (box-laid-out-again.png) "
                         "differ from the box opened afresh (box-opened-afresh.png)")

    def test_a_resting_user_sets_the_scan_step_through_about(self):
        for build in BUILDS:
            with self.case(build=build):
                self.probe.delete_saved_position()  # and what the full build stored
                recorder, keypad = self.start_session(build)
                self.choose(keypad, SCAN_STEP_2_S, TYPE_BY_RESTING)
                keypad.move_to_key("about")
                about = keypad.about_box()
                self.rest_on(keypad.box_button(about, "Settings"))
                box = keypad.settings_box()
                self.assertFalse(self.probe.info(about).get("visible"), "About still shown")

                step = keypad.box_button(box, command=SCAN_STEP_1_S)
                self.rest_on(step)
                wait_until(lambda: self.checked(step), "a scan step of 1 s chosen")
                self.assertEqual(self.probe.stored_dword("ScanStep"),
                                 1000 if build == "full" else None)

                self.rest_on(keypad.box_button(box, "Close"))
                self.gone(box, "a rest on Close to close the box")
                self.assertForeground(recorder.hwnd, "the box closed")
                keypad.move_to_key("7")
                recorder.wait_for_keys(1, "a rest on 7 after the box")
                self.assertEqual(recorder.keys_down(), [VK["7"]])

    def a_scanning_user_sets_the_size_through_about(self, build):
        recorder, keypad = self.start_session(build)
        # Watching before the scan begins and before each box shows: what they
        # highlight first is then seen to come.
        keys = HighlightWatch(keypad, self._on_cleanup).started()
        buttons = HighlightWatch(keypad, self._on_cleanup, box=True).started()
        self.choose(keypad, SCAN_STEP_2_S, SCAN_WITH_A_SWITCH)
        give_x_focus(recorder.title)
        keys.wait_for(row_of("about"), "the row of About", fresh=True)
        self.switch()
        keys.wait_for(frozenset({KEY["about"]}), "About", fresh=True)
        self.switch()
        keypad.about_box()

        self.pick(buttons, {"OK", "Settings"}, "Settings")
        box = keypad.settings_box()
        self.pick(buttons, SIZE_ROW, "Size 2x")
        wait_until(lambda: keypad.info()["client_w"] == 2 * KEYPAD_WIDTH,
                   "the keypad at twice its size")
        self.assertEqual(keypad.info()["client_h"], 2 * KEYPAD_HEIGHT)

        self.pick_alone(buttons, "Close")
        self.gone(box, "the switch on Close to close the box")
        self.assertForeground(recorder.hwnd, "the box closed")
        self.assertEqual(recorder.keys_down(), [], "the switch reached the application")

    # A build a case: at the scan's pace each takes most of a minute.
    def test_a_scanning_user_sets_the_size_through_about_full(self):
        self.a_scanning_user_sets_the_size_through_about("full")

    def test_a_scanning_user_sets_the_size_through_about_plain(self):
        self.a_scanning_user_sets_the_size_through_about("plain")

    def test_enter_becomes_the_switch_once_kept_with_enter(self):
        recorder, keypad = self.start_session("full")
        buttons = HighlightWatch(keypad, self._on_cleanup, box=True).started()
        keys = HighlightWatch(keypad, self._on_cleanup).started()
        self.choose(keypad, SCAN_STEP_2_S, SCAN_WITH_A_SWITCH)
        box = self.open_settings(keypad)
        give_x_focus(recorder.title)
        self.pick(buttons, SWITCH_ROW, "Enter")
        # Enter works at once; Keep comes first in the scan, to be reached in time.
        self.pick(buttons, {"Keep", "Close"}, "Keep", key="Return")
        wait_until(lambda: not self.probe.info(keypad.box_button(box, "Keep"))["visible"],
                   "Keep gone once pressed")
        self.assertEqual(self.probe.stored_dword("Switch"), 1, "Enter not stored")

        self.pick_alone(buttons, "Close", key="Return")
        self.gone(box, "Enter on Close to close the box")
        give_x_focus(recorder.title)
        keys.wait_for(row_of("7"), "the row of 7", fresh=True)
        self.switch("Return")
        keys.wait_for(frozenset({KEY["7"]}), "7", fresh=True)
        self.switch("Return")
        recorder.wait_for_keys(1, "Enter, the switch, on 7")
        self.switch("space")
        recorder.wait_for_keys(2, "Space, no switch any more")
        self.assertEqual(recorder.keys_down(), [VK["7"], VK["space"]])

    def test_the_place_row_moves_the_keypad_and_the_full_build_reopens_there(self):
        recorder, keypad = self.start_session("full")
        self.choose(keypad, TYPE_BY_RESTING)
        box = self.open_settings(keypad)
        self.rest_on(keypad.box_button(box, "Top right"))
        left, top, right, _ = self.probe.work_area(keypad.hwnd)
        corner = (right - KEYPAD_WIDTH, top)
        wait_until(lambda: keypad.position() == corner, f"the keypad at {corner}")
        self.rest_on(keypad.box_button(box, "Close"))
        self.gone(box, "a rest on Close")

        self.assertEndsCleanly(keypad.close())
        keypad = self.start_keypad("full")
        keypad.restore()
        self.assertEqual(keypad.position(), corner)

    def test_click_chosen_by_a_rest_goes_back_to_resting_unless_kept(self):
        recorder, keypad = self.start_session("plain")
        self.choose(keypad, TYPE_BY_RESTING)
        box = self.open_settings(keypad)
        self.rest_on(keypad.box_button(box, "Type by clicking"))
        keep = keypad.box_button(box, "Keep")
        wait_until(lambda: self.probe.info(keep)["visible"], "Keep shown")
        resting = keypad.box_button(box, "Type by resting on a key")
        self.assertFalse(self.checked(resting), "resting still chosen")
        # Nothing more: the pointer stays where it chose, and no click comes.
        wait_until(lambda: self.checked(resting), "resting back after the time to keep",
                   timeout=KEEP_SECONDS + TIMEOUT)
        self.assertFalse(self.probe.info(keep)["visible"], "Keep still shown")

        self.rest_on(keypad.box_button(box, "Close"))
        self.gone(box, "a rest on Close, resting being back")
        keypad.move_to_key("7")
        recorder.wait_for_keys(1, "a rest on 7")

    def test_scan_chosen_by_a_rest_is_kept_with_the_switch(self):
        recorder, keypad = self.start_session("full")
        self.choose(keypad, SCAN_STEP_2_S, TYPE_BY_RESTING)
        box = self.open_settings(keypad)
        scan = keypad.box_button(box, "Scan with a switch")
        buttons = HighlightWatch(keypad, self._on_cleanup, box=True).started()
        self.rest_on(scan)
        wait_until(lambda: self.checked(scan), "scanning chosen")
        give_x_focus(recorder.title)
        buttons.wait_for({"Keep", "Close"}, "the row of Keep", fresh=True)
        self.switch()
        buttons.wait_for({"Keep"}, "Keep", fresh=True)
        # A press on the keypad is the switch too, though the box keeps it disabled.
        click(*keypad.body_point())
        keep = keypad.box_button(box, "Keep")
        wait_until(lambda: not self.probe.info(keep)["visible"], "Keep gone once pressed")
        let_clock_run(KEEP_SECONDS + 1, "past the time to keep it")
        self.assertTrue(self.checked(scan), "scanning was not kept")
        self.assertEqual(self.probe.stored_dword("Typing"), 2)
        self.assertEqual(recorder.keys_down(), [], "the switch reached the application")


if __name__ == "__main__":
    unittest.main()
