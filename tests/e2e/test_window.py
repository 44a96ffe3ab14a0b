"""Start-up, the single instance, and the keypad window as the system sees it."""

import unittest

from harness import (BACKDROP, BIN_DIR, BUILDS, DEFAULT_POSITION, EXECUTABLES, KEY_COUNT,
                     KEY_NAMES, KEY_SIZE, KEYPAD_HEIGHT, KEYPAD_WIDTH, TITLES, WS_CHILD, WS_CLIPCHILDREN,
                     WS_EX_APPWINDOW, WS_EX_NOACTIVATE, WS_EX_TOPMOST, WS_MINIMIZEBOX, WS_POPUP,
                     WS_SYSMENU, KeypadTestCase, key_origin, wait_until)

# The corners are quarters of 15 by 15 ellipses.
CORNER_ELLIPSE = 15


def cut_corner():
    """Pixels of the top-left corner outside the ellipse: those whose centre lies
    outside it (how Wine rasterizes a round-rectangle region)."""
    radius = CORNER_ELLIPSE / 2
    return {(x, y) for x in range(CORNER_ELLIPSE // 2) for y in range(CORNER_ELLIPSE // 2)
            if ((x + 0.5 - radius) / radius) ** 2 + ((y + 0.5 - radius) / radius) ** 2 > 1}


class WindowTest(KeypadTestCase):

    def test_each_build_opens_its_frameless_topmost_keypad_at_the_default_place(self):
        # (build, minimized after start-up)
        for build, starts_minimized in (("full", True), ("plain", False)):
            with self.case(build=build):
                keypad = self.start_keypad(build)
                info = keypad.info()
                self.assertEqual(bool(info["iconic"]), starts_minimized)
                self.assertEqual(info["title"], TITLES[build])
                self.assertEqual(info["class"], "OrvaneClass")
                if starts_minimized:
                    keypad.restore()
                    info = keypad.info()
                # The whole window is client area: no frame, no caption.
                self.assertEqual((info["left"], info["top"]), DEFAULT_POSITION)
                self.assertEqual((info["right"] - info["left"], info["bottom"] - info["top"]),
                                 (KEYPAD_WIDTH, KEYPAD_HEIGHT))
                self.assertEqual((info["client_x"], info["client_y"]), DEFAULT_POSITION)
                self.assertEqual((info["client_w"], info["client_h"]),
                                 (KEYPAD_WIDTH, KEYPAD_HEIGHT))
                for flag, name in ((WS_EX_TOPMOST, "topmost"), (WS_EX_NOACTIVATE, "no-activate"),
                                   (WS_EX_APPWINDOW, "taskbar button")):
                    self.assertTrue(info["exstyle"] & flag, f"{name} extended style missing")
                for flag, name in ((WS_SYSMENU, "window menu"), (WS_MINIMIZEBOX, "minimize box"),
                                   (WS_CLIPCHILDREN, "clip children")):
                    self.assertTrue(info["style"] & flag, f"{name} style missing")
                self.assertFalse(info["style"] & (WS_POPUP | WS_CHILD))
                self.assertNotEqual(info["region"], 0, "the window has no region of its own")
                self.assertKeyWindows(keypad)
                self.assertEndsCleanly(keypad.close())

    def assertKeyWindows(self, keypad):
        children = [self.probe.info(hwnd) for hwnd in self.probe.children(keypad.hwnd)]
        self.assertEqual(len(children), KEY_COUNT)
        key_origins = [key_origin(index) for index in range(KEY_COUNT)]
        expected = sorted(key_origins)
        placed = sorted((c["left"] - keypad.info()["client_x"], c["top"] - keypad.info()["client_y"])
                        for c in children)
        self.assertEqual(placed, expected)
        for child in children:
            index = key_origins.index((child["left"] - keypad.info()["client_x"],
                                       child["top"] - keypad.info()["client_y"]))
            # Each key window's text is the key's name, for assistive programs.
            self.assertEqual((child["class"], child["title"]), ("SubKeysClass", KEY_NAMES[index]))
            self.assertEqual((child["client_w"], child["client_h"]), (KEY_SIZE, KEY_SIZE))

    def test_a_second_start_of_either_build_ends_at_once_and_leaves_the_first_alone(self):
        for first, second in ((f, s) for f in BUILDS for s in BUILDS):
            with self.case(first=first, second=second):
                recorder = self.start_recorder("Recorder A")
                recorder.activate()
                keypad = self.start_keypad(first)
                if first == "full":
                    keypad.restore()
                recorder.activate()
                before = keypad.info()

                again = self.start_program(BIN_DIR / EXECUTABLES[second])
                self.assertEndsCleanly(again)

                self.assertEqual(self.probe.find("OrvaneClass"), keypad.hwnd)
                self.assertEqual(self.probe.children(self.probe.find("OrvaneClass")),
                                 self.probe.children(keypad.hwnd))
                self.assertEqual(keypad.info(), before)
                self.assertForeground(recorder.hwnd, "the second start activated something")

    def test_rounded_corners_show_the_window_beneath_and_the_keypad_stays_on_top(self):
        for build in BUILDS:
            with self.case(build=build):
                # A backdrop larger than the keypad, in a colour the keypad never shows.
                backdrop = self.start_recorder("Backdrop", (40, 40, 480, 400))
                backdrop.activate()
                keypad = self.start_keypad(build)
                if build == "full":
                    keypad.restore()
                shot = wait_until(lambda: self.painted(keypad), "the keypad painted")
                self.assertCorners(shot)

                # The user works in the backdrop again; the keypad stays above it. Without a
                # window manager Wine does not restack X windows, so ask Windows for the order.
                backdrop.activate()
                order = self.probe.z_order()
                self.assertLess(order.index(keypad.hwnd), order.index(backdrop.hwnd))

    @staticmethod
    def painted(keypad):
        shot = keypad.screenshot()
        centre = shot.pixel(KEYPAD_WIDTH // 2, KEYPAD_HEIGHT // 2)
        return shot if centre != BACKDROP else None

    def assertCorners(self, shot):
        right, bottom = KEYPAD_WIDTH - 1, KEYPAD_HEIGHT - 1
        corner = cut_corner()
        expected = corner | {(right - x, y) for x, y in corner} \
            | {(x, bottom - y) for x, y in corner} | {(right - x, bottom - y) for x, y in corner}
        # Exactly the four corners are cut, each alike; the rest is keypad.
        outside = {(x, y) for x, y in shot.points() if shot.pixel(x, y) == BACKDROP}
        self.assertEqual(sorted(outside - expected)[:10], [], "cut away but should show")
        self.assertEqual(sorted(expected - outside)[:10], [], "shown but should be cut away")

if __name__ == "__main__":
    unittest.main()
