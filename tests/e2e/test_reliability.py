"""Reliability: many starts at once, whatever the registry holds, clicks as fast as the
pointer can go, closing at awkward moments, and a target application that goes away."""

import random
import struct
import unittest

from harness import (BIN_DIR, BUILDS, DEFAULT_POSITION, EXECUTABLES, KEYPAD_HEIGHT, KEYPAD_WIDTH,
                     SC_MINIMIZE, TARGET_REFRESH_SECONDS, TITLES, VK, WM_CLOSE, WM_COMMAND,
                     WM_DESTROY, WM_SYSCOMMAND, Keypad, KeypadTestCase, WineProcess,
                     let_clock_run, press_button, wait_until, xdotool)

MASK_LEFT, MASK_TOP = 0x5A3C96E1, 0xC3A5695A
REG_SZ, REG_BINARY = 1, 3
MAINCMD_EXIT = 105  # what the close key posts to the keypad

TYPING_KEYS = sorted(VK)
REFRESH_WAIT = "the keypad takes the foreground window as its target every 480 ms"


def encode_position(left, top):
    return struct.pack("<II", (left & 0xFFFFFFFF) ^ MASK_LEFT, (top & 0xFFFFFFFF) ^ MASK_TOP)


def decode_position(data):
    left, top = struct.unpack("<II", data)
    return struct.unpack("<ii", struct.pack("<II", left ^ MASK_LEFT, top ^ MASK_TOP))


def screen_size():
    width, height = xdotool("getdisplaygeometry").split()
    return int(width), int(height)


class AdoptedKeypad(Keypad):
    """A keypad whose process was started by the test itself, not by Keypad."""

    def __init__(self, probe, build, process):
        self.probe, self.build, self.process = probe, build, process
        self.hwnd = wait_until(lambda: probe.find("OrvaneClass"), f"the {build} keypad window")
        wait_until(lambda: self.started(self.info()), f"the {build} keypad to finish starting")


class ReliabilityTest(KeypadTestCase):

    # ---- helpers ----

    def keypad_windows(self):
        # Every unowned top-level window, hidden ones too.
        return [hwnd for hwnd in self.probe.owned(0)
                if self.probe.info(hwnd).get("class") == "OrvaneClass"]

    def store(self, value):
        """Puts the keypad's key, with value (type, bytes) unless it is None, in place
        of whatever was there, and checks that the registry holds just that."""
        self.probe.delete_saved_position()
        self.probe.put_saved_position(value)
        self.assertTrue(self.probe.saved_position_key_exists())
        self.assertEqual(self.probe.saved_position_value(), value)

    def assertStoredPosition(self, position):
        value = self.probe.saved_position_value()
        self.assertIsNotNone(value, "no position stored")
        kind, data = value
        self.assertEqual((kind, len(data)), (REG_BINARY, 8), f"stored value {data.hex()}")
        self.assertEqual(decode_position(data), position)

    def assertGoneLeaving(self, build, position):
        """No keypad window is left, and only the full build has stored its position."""
        self.assertEqual(self.keypad_windows(), [])
        if build == "full":
            self.assertStoredPosition(position)
        else:
            self.assertIsNone(self.probe.saved_position_value())

    def foreground(self):
        return self.probe.foreground()["foreground"]

    def release_button_at_the_end(self):
        self._on_cleanup(lambda: xdotool("mouseup", 1))

    # ---- many starts at once ----

    def test_twenty_starts_at_once_leave_one_keypad_and_the_others_exit_0(self):
        for first, second in (BUILDS, BUILDS[::-1]):
            with self.case(first=first):
                self.probe.delete_saved_position()
                wait_until(lambda: self.probe.find("OrvaneClass") == 0, "no keypad left running")
                # Started without waiting in between: each races the others for the mutex.
                processes = []
                for build in [first, second] * 10:
                    process = WineProcess(BIN_DIR / EXECUTABLES[build], log_dir=self.output_dir)
                    self._on_cleanup(process.end)
                    processes.append((build, process))

                def running():
                    return [(build, p) for build, p in processes if p.running()]

                # A second keypad window ends the wait at once.
                wait_until(lambda: len(running()) <= 1 or len(self.keypad_windows()) > 1,
                           lambda: f"19 of 20 to exit; {len(running())} still run", timeout=60)
                survivors = running()
                self.assertEqual(len(survivors), 1, f"{len(survivors)} of 20 keep running")
                for build, process in processes:
                    if process.running():
                        continue
                    self.assertEqual(process.popen.returncode, 0, f"a second {build} start")

                build, process = survivors[0]
                keypad = AdoptedKeypad(self.probe, build, process)
                self.assertEqual(self.keypad_windows(), [keypad.hwnd])
                self.assertEqual(keypad.info()["title"], TITLES[build])
                self.assertTrue(process.running())

                self.assertEndsCleanly(keypad.close())
                # Closed while minimized: the full build keeps the position read at start.
                self.assertGoneLeaving(build, DEFAULT_POSITION)

    # ---- whatever the registry holds ----

    def test_any_stored_value_opens_the_keypad_on_screen_and_is_replaced_by_a_good_one(self):
        def binary(data):
            return REG_BINARY, data

        width, height = screen_size()
        corner = (width - KEYPAD_WIDTH, height - KEYPAD_HEIGHT)
        normal = encode_position(300, 200)
        cases = [
            # (what the user's registry holds, (type, bytes) or "no key", where the keypad opens)
            ("no key", "no key", DEFAULT_POSITION),
            ("key without the value", None, DEFAULT_POSITION),
            ("0 bytes", binary(b""), DEFAULT_POSITION),
            # A short value leaves the rest of the record zero, unmasked: top comes out
            # as 0 ^ mask, or with its high byte 0xC3, far above every monitor.
            ("4 bytes", binary(normal[:4]), DEFAULT_POSITION),
            ("7 bytes", binary(normal[:7]), DEFAULT_POSITION),
            ("8 bytes", binary(normal), (300, 200)),
            ("8 bytes, top-left corner", binary(encode_position(0, 0)), (0, 0)),
            ("8 bytes, bottom-right corner", binary(encode_position(*corner)), corner),
            # Too long for the 8-byte buffer: the read fails as a whole.
            ("9 bytes", binary(normal + b"\0"), DEFAULT_POSITION),
            ("4096 bytes", binary(normal + bytes(4088)), DEFAULT_POSITION),
            # The type is not checked; "ab" and its terminator are 6 bytes, read as a
            # short record; a longer string fails as a too-long value.
            ("REG_SZ of 6 bytes", (REG_SZ, "ab\0".encode("utf-16-le")), DEFAULT_POSITION),
            ("REG_SZ of 16 bytes", (REG_SZ, "300,200\0".encode("utf-16-le")), DEFAULT_POSITION),
            ("far off, (30000, 30000)", binary(encode_position(30000, 30000)), DEFAULT_POSITION),
            ("far off, (-30000, 5)", binary(encode_position(-30000, 5)), DEFAULT_POSITION),
            ("just off the right edge", binary(encode_position(width, 0)), DEFAULT_POSITION),
            ("just off the left edge", binary(encode_position(-350, 0)), DEFAULT_POSITION),
            # On screen, but too little to see or grab: a pixel in the cut-away corner,
            # and a strip of 5 rows.
            ("a pixel on screen", binary(encode_position(-349, -244)), DEFAULT_POSITION),
            ("5 rows on screen", binary(encode_position(100, height - 5)), DEFAULT_POSITION),
            # The far edges must not wrap round to small numbers.
            ("largest integers", binary(encode_position(0x7FFFFFFF, 0x7FFFFFFF)), DEFAULT_POSITION),
            ("smallest integers", binary(encode_position(-0x80000000, -0x80000000)),
             DEFAULT_POSITION),
        ]
        for name, value, expected in cases:
            with self.case(stored=name):
                if value == "no key":
                    self.probe.delete_saved_position()
                    self.assertFalse(self.probe.saved_position_key_exists())
                else:
                    self.store(value)

                keypad = self.start_keypad("full")
                keypad.restore()
                info = keypad.info()
                self.assertEqual((info["left"], info["top"]), expected)
                self.assertTrue(0 <= info["left"] and info["right"] <= width
                                and 0 <= info["top"] and info["bottom"] <= height,
                                f"the keypad at {info['left']},{info['top']} is not on the screen")
                self.assertEqual((info["right"] - info["left"], info["bottom"] - info["top"]),
                                 (KEYPAD_WIDTH, KEYPAD_HEIGHT))

                self.assertEndsCleanly(keypad.close())
                self.assertStoredPosition(expected)

    # ---- clicks as fast as the pointer goes ----

    def test_three_hundred_quick_clicks_type_each_key_once_in_order(self):
        # The last, slow click: its key is kept out of the quick ones, so its arrival
        # shows that everything before it has arrived.
        marker = "delete"
        rng = random.Random(300)
        clicked = []
        while len(clicked) < 300:
            # Runs of one to three clicks on a key: some come as quick as a double click.
            name = rng.choice([n for n in TYPING_KEYS if n != marker and n not in clicked[-1:]])
            clicked += [name] * min(rng.randint(1, 3), 300 - len(clicked))
        self.assertEqual(set(clicked) | {marker}, set(TYPING_KEYS))

        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build, (700, 500, 300, 200))
                self.assertForeground(recorder.hwnd, "before the clicks")
                # One xdotool run: a move and a click per key, without any pause.
                commands, previous = [], None
                for name in clicked:
                    if name != previous:
                        commands += ["mousemove", *keypad.key_center(name)]
                    commands += ["click", "--delay", "0", 1]
                    previous = name
                xdotool(*commands)
                keypad.click_key(marker)
                def typed():
                    return [(kind, vk) for kind, vk, _ in recorder.strokes()]

                wait_until(lambda: ("up", VK[marker]) in typed(),
                           lambda: f"the last click's key; {len(typed())} key messages came")

                expected = [(kind, VK[name]) for name in clicked + [marker]
                            for kind in ("down", "up")]
                got = typed()
                if got != expected:
                    first = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b),
                                 min(len(got), len(expected)))
                    self.fail(f"{len(got)} key messages for {len(expected)}; the first "
                              f"difference at {first}: {got[first:first + 3]} "
                              f"for {expected[first:first + 3]}")
                self.assertForeground(recorder.hwnd, "after 300 clicks")
                self.assertEndsCleanly(keypad.close())

    # ---- closing at awkward moments ----

    def test_closing_with_the_about_box_open_exits_0_and_stores_the_position(self):
        # (build, message, its wParam): the window menu's WM_CLOSE, and the close key's command
        closings = [(build, message, wparam) for build in BUILDS
                    for message, wparam in ((WM_CLOSE, 0), (WM_COMMAND, MAINCMD_EXIT))]
        for build, message, wparam in closings:
            with self.case(build=build, message=hex(message)):
                self.probe.delete_saved_position()
                keypad = self.start_keypad(build)
                if build == "full":
                    keypad.restore()
                position = keypad.drag_body(150, 120)
                keypad.click_key("about")
                box = keypad.about_box()

                self.probe.post(keypad.hwnd, message, wparam)
                self.assertEndsCleanly(keypad.process)
                self.assertFalse(self.probe.info(box)["exists"])
                self.assertGoneLeaving(build, position)

    def test_closing_with_the_button_held_exits_0_and_stores_the_position(self):
        for build in BUILDS:
            for held_on in ("key", "body"):
                with self.case(build=build, held_on=held_on):
                    self.probe.delete_saved_position()
                    recorder, keypad = self.start_session(build)
                    position = keypad.drag_body(-60, 150)
                    # Wine activates a window whose caption is pressed, the keypad's body too.
                    wait_until(lambda: self.foreground() == keypad.hwnd, "the keypad active")
                    self.release_button_at_the_end()
                    if held_on == "key":
                        press_button(*keypad.key_center("5"))
                        # The key hands the foreground back to the application on the press.
                        wait_until(lambda: self.foreground() == recorder.hwnd,
                                   "the pressed key to bring back the application")
                    else:
                        # Half way through a drag: the keypad has followed the pointer.
                        start = keypad.body_point()
                        press_button(*start)
                        xdotool("mousemove", start[0] + 40, start[1] + 30)
                        position = (position[0] + 40, position[1] + 30)
                        wait_until(lambda: keypad.position() == position, "the keypad to follow")

                    self.probe.post(keypad.hwnd, WM_CLOSE)
                    self.assertEndsCleanly(keypad.process)
                    self.assertGoneLeaving(build, position)
                    # The button comes up on nothing of the keypad's: nothing was typed.
                    xdotool("mouseup", 1)
                    self.assertEqual(recorder.keys_down(), [])

    # ---- messages from another program ----

    def test_close_or_destroy_from_another_program_never_loses_the_position(self):
        # (the window it goes to, the message, posted or sent)
        deliveries = [("key", message, how) for message in (WM_CLOSE, WM_DESTROY)
                      for how in ("post", "send")]
        # Only sent: the keypad's destruction work runs twice, then, without harm.
        deliveries.append(("keypad", WM_DESTROY, "send"))
        for build in BUILDS:
            for to, message, how in deliveries:
                with self.case(build=build, to=to, message=hex(message), how=how):
                    # Opened away from (100, 100) by a stored value, which then goes, so
                    # that only a store by this run can bring it back.
                    position = (190, 160)
                    self.store((REG_BINARY, encode_position(*position)))
                    keypad = self.start_keypad(build)
                    if build == "full":
                        keypad.restore()
                        self.assertEqual(keypad.position(), position)
                    self.probe.delete_saved_position()
                    key = keypad.key_window("5")
                    getattr(self.probe, how)(key if to == "key" else keypad.hwnd, message)
                    if message == WM_CLOSE:
                        # Posted after it to the same thread: once minimized, the
                        # WM_CLOSE has been handled.
                        self.probe.post(keypad.hwnd, WM_SYSCOMMAND, SC_MINIMIZE)
                        wait_until(lambda: keypad.info()["iconic"], "the keypad minimized")
                        self.assertTrue(self.probe.info(key)["exists"], "the key is gone")
                        self.assertTrue(keypad.process.running())
                        keypad.restore()
                        self.assertEndsCleanly(keypad.close())
                    else:
                        # The run ends, but through the keypad window's own destruction.
                        self.assertEndsCleanly(keypad.process)
                    self.assertGoneLeaving(build, position)

    # ---- a target that goes away ----

    def test_a_closed_target_leaves_the_keypad_typing_into_the_next_application(self):
        for build in BUILDS:
            with self.case(build=build):
                first, keypad = self.start_session(build)
                keypad.click_key("1")
                self.assertEqual(first.wait_for_keys(1, "a click on 1"), [VK["1"]])
                let_clock_run(3 * TARGET_REFRESH_SECONDS, REFRESH_WAIT)

                self.probe.post(first.hwnd, WM_CLOSE)
                self.assertEndsCleanly(first.process)
                # Nothing of the user's in front: the key goes nowhere, the keypad lives on,
                # through a refresh of its target too.
                keypad.click_key("2")
                let_clock_run(3 * TARGET_REFRESH_SECONDS, REFRESH_WAIT)
                keypad.click_key("3")
                self.assertTrue(keypad.process.running())
                keypad.info()  # fails when the window is gone

                second = self.start_recorder("Recorder B", (850, 500, 300, 200))
                second.activate()
                keypad.click_key("4")
                self.assertEqual(second.wait_for_keys(1, "a click on 4"), [VK["4"]])
                let_clock_run(3 * TARGET_REFRESH_SECONDS, REFRESH_WAIT)
                keypad.click_key("5")
                self.assertEqual(second.wait_for_keys(2, "a click on 5"), [VK["4"], VK["5"]])
                self.assertForeground(second.hwnd, "after a click on 5")
                self.assertEqual(first.keys_down(), [VK["1"]])
                self.assertEndsCleanly(keypad.close())


if __name__ == "__main__":
    unittest.main()
