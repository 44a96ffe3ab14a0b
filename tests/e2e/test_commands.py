"""The window command keys, the About box, and moving the keypad by its body."""

import unittest

from harness import (BUILDS, IDOK, KEYPAD_HEIGHT, KEYPAD_WIDTH, MAINCMD_ABOUT, SC_CLOSE, VK,
                     WM_COMMAND, WM_SYSCOMMAND, KeypadTestCase, click, drag, give_x_focus,
                     press_keyboard_key, screenshot, wait_until)

ABOUT_BOXES = {
    # build: (caption, version line)
    "full": ("About Orvane", "Orvane ver 1.4"),
    "plain": ("About", "Orvix Version 1.0"),
}


# "Size 2x" over "Size 3x", the Switch and Place submenus, "Fade when not in
# use", the hotkey, "Start with Windows" (full build only), the Digits and
# Decimal point submenus and "Settings...".
SIZE_2X_FROM_THE_BOTTOM = {"full": 10, "plain": 9}


class CommandKeysTest(KeypadTestCase):

    def test_minimize_key_minimizes_and_the_restored_keypad_types_on(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                keypad.click_key("1")
                recorder.wait_for_keys(1, "a click on 1")
                position = keypad.position()

                keypad.click_key("minimize")
                wait_until(lambda: keypad.info()["iconic"], "the keypad minimized")
                self.assertTrue(keypad.process.running())

                keypad.restore()
                self.assertEqual(keypad.position(), position)
                recorder.activate()
                keypad.click_key("2")
                self.assertEqual(recorder.wait_for_keys(2, "a click on 2"), [VK["1"], VK["2"]])

    def test_close_key_ends_the_program_with_exit_code_0(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                keypad.click_key("close")
                self.assertEndsCleanly(keypad.process)
                self.assertEqual(self.probe.find("OrvaneClass"), 0)
                self.assertEqual(recorder.keys_down(), [], "the close key typed something")

    def test_about_key_opens_the_about_box_of_the_build_and_every_way_out_closes_it(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                caption, version = ABOUT_BOXES[build]
                for way_out in ("OK button", "Enter", "Escape", "close box"):
                    with self.subTest(way_out=way_out):
                        box, ok_button = self.open_about_box(keypad, caption, version)
                        self.leave_about_box(box, ok_button, caption, way_out)
                        wait_until(lambda: not self.probe.info(box)["exists"],
                                   f"the About box closed by {way_out}")
                        self.assertTrue(keypad.process.running())
                # The keypad goes on as before.
                recorder.activate()
                keypad.click_key("7")
                self.assertEqual(recorder.wait_for_keys(1, "a click on 7"), [VK["7"]])

    def test_after_the_about_box_the_keys_type_into_the_application_again(self):
        # The user never clicks their application after the box: the keypad alone
        # must bring it back.
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                caption, version = ABOUT_BOXES[build]
                keypad.click_key("1")
                expected = [VK["1"]]
                recorder.wait_for_keys(len(expected), "a click on 1")
                for way_out, digits in (("OK button", "89"), ("Enter", "23"),
                                        ("Escape", "45"), ("close box", "67")):
                    with self.subTest(way_out=way_out):
                        box, ok_button = self.open_about_box(keypad, caption, version)
                        self.leave_about_box(box, ok_button, caption, way_out)
                        wait_until(lambda: not self.probe.info(box)["exists"],
                                   f"the About box closed by {way_out}")
                        for digit in digits:
                            keypad.click_key(digit)
                        expected += [VK[digit] for digit in digits]
                        self.assertEqual(
                            recorder.wait_for_keys(len(expected), f"the About box, {way_out}"),
                            expected)
                        self.assertForeground(recorder.hwnd, f"after {way_out}")

    def test_a_second_about_command_brings_the_open_box_to_the_front(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                # Posted from another program, as a second About key press cannot be.
                self.probe.post(keypad.hwnd, WM_COMMAND, MAINCMD_ABOUT)
                box = keypad.about_box()
                wait_until(lambda: self.probe.foreground()["foreground"] == box,
                           "the About box in front")
                recorder.activate()

                self.probe.post(keypad.hwnd, WM_COMMAND, MAINCMD_ABOUT)
                wait_until(lambda: self.probe.foreground()["foreground"] == box,
                           lambda: f"the open About box back in front; the keypad owns "
                                   f"{self.probe.owned(keypad.hwnd)}")
                self.assertEqual(self.probe.owned(keypad.hwnd), [box])

                # One box closed, none left: the keypad types again.
                self.probe.post(box, WM_COMMAND, IDOK)
                wait_until(lambda: not self.probe.info(box)["exists"], "the About box closed")
                self.assertEqual(self.probe.owned(keypad.hwnd), [])
                recorder.activate()
                keypad.click_key("7")
                self.assertEqual(recorder.wait_for_keys(1, "a click on 7"), [VK["7"]])

    def test_a_right_click_on_the_body_opens_the_window_menu(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                self.assertEqual(keypad.scale(), 1)
                menu = keypad.open_window_menu()
                self.assertForeground(recorder.hwnd, "with the window menu open")
                click(*self.menu_item_point(menu, SIZE_2X_FROM_THE_BOTTOM[build]))
                wait_until(lambda: keypad.scale() == 2, "the keypad at 2x")
                wait_until(lambda: not keypad.shown_menu(), "the menu closed by its choice")

                target = self.probe.info(recorder.hwnd)
                elsewhere = {
                    # The keypad at 2x covers the recorder's upper left.
                    "the recorder": (target["right"] - 10, target["bottom"] - 10),
                    "the keypad's body": keypad.art_point(300, 230),
                }
                for count, (where, point) in enumerate(elsewhere.items(), start=1):
                    with self.subTest(closed_by_a_click_on=where):
                        menu = keypad.open_window_menu()
                        click(*point)
                        wait_until(lambda: not keypad.shown_menu(), f"a click on {where} to close the menu")
                        self.assertEqual(keypad.scale(), 2, "the click elsewhere chose something")
                        keypad.click_key("7")
                        self.assertEqual(recorder.wait_for_keys(count, "a click on 7"),
                                         [VK["7"]] * count)
                        self.assertForeground(recorder.hwnd)

    def menu_item_point(self, menu, from_the_bottom):
        """The middle of a menu item, counted from the bottom: the keypad's own items
        stand last, below whatever the system puts first."""
        info = self.probe.info(menu)
        width, height = info["right"] - info["left"], info["bottom"] - info["top"]

        def bands():
            image = screenshot(info["left"], info["top"], width, height)
            # Rows with black text in them, joined into one band an item.
            inked = [y for y in range(4, height - 4)
                     if any(max(image.pixel(x, y)) < 64 for x in range(4, width - 4))]
            found = []
            for y in inked:
                if found and y - found[-1][1] <= 3:
                    found[-1][1] = y
                else:
                    found.append([y, y])
            return found

        # A menu shows before it is drawn: its items are counted once two looks agree.
        seen = [None]

        def drawn():
            now = bands()
            agreed = now == seen[0] and len(now) >= from_the_bottom
            seen[0] = now
            return now if agreed else None

        top, bottom = wait_until(drawn, "the window menu drawn", interval=0.1)[-from_the_bottom]
        return info["left"] + width // 3, info["top"] + (top + bottom) // 2

    def open_about_box(self, keypad, caption, version):
        keypad.click_key("about")
        box = keypad.about_box()
        info = self.probe.info(box)
        self.assertEqual((info["class"], info["title"]), ("#32770", caption))
        controls = {self.probe.info(c)["title"]: c for c in self.probe.children(box)}
        self.assertIn(version, controls)
        ok_button = controls["OK"]
        self.assertEqual(self.probe.info(ok_button)["id"], IDOK)
        wait_until(lambda: self.probe.foreground()["focus"] == ok_button, "the focus on OK")
        return box, ok_button

    def leave_about_box(self, box, ok_button, caption, way_out):
        if way_out == "OK button":
            button = self.probe.info(ok_button)
            click(button["client_x"] + button["client_w"] // 2,
                  button["client_y"] + button["client_h"] // 2)
        elif way_out in ("Enter", "Escape"):
            give_x_focus(caption)
            press_keyboard_key({"Enter": "Return", "Escape": "Escape"}[way_out])
        else:
            # Without a window manager nobody draws the caption; its close box sends this.
            self.probe.post(box, WM_SYSCOMMAND, SC_CLOSE)

    def test_while_the_about_box_is_open_the_keys_rest_and_the_animation_runs(self):
        recorder, keypad = self.start_session("full")
        box, ok_button = self.open_about_box(keypad, *ABOUT_BOXES["full"])
        # The box covers the upper keypad; the bottom band and the bottom row stay in view.
        box_bottom = self.probe.info(box)["bottom"]
        left, top = keypad.info()["client_x"], keypad.info()["client_y"]
        self.assertLess(box_bottom, top + 175)
        strip = (left, top + 175, KEYPAD_WIDTH, KEYPAD_HEIGHT - 175)
        first = screenshot(*strip)
        wait_until(lambda: screenshot(*strip).data != first.data, "the keypad to change under the box")

        keypad.click_key("0")  # the bottom row, beside the box
        self.leave_about_box(box, ok_button, "About Orvane", "OK button")
        wait_until(lambda: not self.probe.info(box)["exists"], "the About box closed")
        recorder.activate()
        keypad.click_key("8")
        self.assertEqual(recorder.wait_for_keys(1, "a click on 8"), [VK["8"]])


class MovingTest(KeypadTestCase):

    def test_dragging_the_body_moves_the_keypad_and_a_key_does_not(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder = self.start_recorder("Recorder A", (700, 600, 300, 200))
                recorder.activate()
                keypad = self.start_keypad(build)
                if build == "full":
                    keypad.restore()
                    recorder.activate()
                left, top = keypad.position()

                self.assertEqual(keypad.drag_body(213, 151), (left + 213, top + 151))

                # From a key the drag ends off the keypad, where a release sends nothing.
                start = keypad.key_center("5")
                drag(start, (start[0] - 90, start[1] + 300))

                # Wine activates a window whose caption is pressed, the keypad's body too;
                # the next key still types into the application and brings it back.
                keypad.click_key("4")
                self.assertEqual(recorder.wait_for_keys(1, "a click on 4"), [VK["4"]])
                self.assertForeground(recorder.hwnd)
                # The keypad has handled the drag from the key by the time 4 arrived.
                self.assertEqual(keypad.position(), (left + 213, top + 151))


if __name__ == "__main__":
    unittest.main()
