"""The keypad at the screen's DPI and at the sizes of its window menu.

Wine reads the DPI (LogPixels) when a program starts, treats every program
as per-monitor aware and never stretches a window itself, so what shows is
what the keypad draws. The suites after this one run at 96 DPI again: each
test puts the prefix's value back as it found it.
"""

import subprocess
import sys
import time
import unittest
from array import array

import harness
from harness import (KEY, KEYPAD_HEIGHT, KEYPAD_WIDTH, TIMEOUT, VK, KeypadTestCase,
                     activate_window, move_pointer, wait_until, wine_environment)
from test_frames import STATE_SECONDS, FrameGrabber, SquareJudge, grab_distinct

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
WM_SYSCOMMAND = 0x0112
# The window menu's sizes, as WM_SYSCOMMAND carries them.
SIZE_COMMANDS = {"automatic": 0x0010, 1: 0x0020, 2: 0x0030, 3: 0x0040}
# The DPI, and the scale the keypad takes there on this 1280 x 1024 screen.
DPI_SCALES = ((96, 1), (120, 1), (144, 2), (192, 2))
# Clear of the keypad at scale 2, so screenshots of it show only it and the desktop.
RECORDER_RECT = (850, 650, 300, 200)


def wine_reg(*args):
    return subprocess.run(["wine", "reg", *args], env=wine_environment(), capture_output=True,
                          text=True, timeout=60)


def log_pixels():
    """The prefix's LogPixels, or None when it has none."""
    result = wine_reg("query", DESKTOP_KEY, "/v", "LogPixels")
    for line in result.stdout.splitlines():
        fields = line.split()
        if result.returncode == 0 and len(fields) == 3 and fields[0] == "LogPixels":
            return int(fields[2], 0)
    return None


def set_log_pixels(dpi):
    if dpi is None:
        wine_reg("delete", DESKTOP_KEY, "/v", "LogPixels", "/f")
    else:
        result = wine_reg("add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
                          "/f")
        assert result.returncode == 0, result.stderr
    assert log_pixels() == dpi, f"LogPixels {log_pixels()} instead of {dpi}"


def blocks_of_one_colour(shot, k):
    """The k x k blocks of a screenshot that hold more than one colour, as their corners."""
    mixed = []
    row_bytes = 3 * shot.width
    for top in range(0, shot.height, k):
        first = shot.data[top * row_bytes:(top + 1) * row_bytes]
        for y in range(top + 1, top + k):
            if shot.data[y * row_bytes:(y + 1) * row_bytes] != first:
                mixed.append(("rows", top, y))
        # Within the row, each pixel equals the first of its block.
        for x in range(0, shot.width, k):
            block = first[3 * x:3 * (x + k)]
            if block != block[:3] * k:
                mixed.append((x, top))
    return mixed


class ScaleTest(KeypadTestCase):

    def at_dpi(self, dpi):
        """Sets the prefix's DPI for the programs started next; put back at the end."""
        before = log_pixels()
        self._on_cleanup(lambda: set_log_pixels(before))
        set_log_pixels(dpi)

    def wait_for_size(self, keypad, k, what):
        expected = (KEYPAD_WIDTH * k, KEYPAD_HEIGHT * k)
        wait_until(lambda: (lambda i: (i["client_w"], i["client_h"]))(keypad.info()) == expected,
                   lambda: f"the keypad at {expected} {what}; it is "
                           f"{(keypad.info()['client_w'], keypad.info()['client_h'])}")

    def test_size_sharp_pixels_and_typing_at_each_dpi(self):
        for dpi, k in DPI_SCALES:
            with self.case(dpi=dpi):
                self.at_dpi(dpi)
                recorder, keypad = self.start_session("plain", RECORDER_RECT)
                info = keypad.info()
                self.assertEqual((info["client_w"], info["client_h"]),
                                 (KEYPAD_WIDTH * k, KEYPAD_HEIGHT * k))
                self.assertEqual(keypad.position(), harness.DEFAULT_POSITION)
                if k > 1:
                    shot = keypad.screenshot()
                    mixed = blocks_of_one_colour(shot, k)
                    self.assertEqual(mixed[:10], [], f"{len(mixed)} blocks of mixed colours: " + str(
                        [[shot.pixel(x + dx, y + dy) for dy in range(k) for dx in range(k)]
                         for x, y in [m for m in mixed if m[0] != "rows"][:3]]))
                    # Not a picture of one colour: the keys show on the skin.
                    self.assertGreater(len(set(shot.pixel(x, y) for x in range(0, shot.width, 7)
                                               for y in range(0, shot.height, 7))), 8)
                names = ("1", "9", "enter", "left", "0")
                for name in names:
                    keypad.click_key(name)
                self.assertEqual(recorder.wait_for_keys(len(names), "the clicks"),
                                 [VK[name] for name in names])
                self.assertForeground(recorder.hwnd, "after the clicks")

    def test_notepad_receives_text_at_192_dpi(self):
        self.at_dpi(192)
        editor, edit = self.start_notepad()
        activate_window(self.probe, editor)
        keypad = self.start_keypad("plain")
        self.assertEqual(keypad.scale(), 2)
        for name in ("3", "decimal", "5", "multiply", "8"):
            keypad.click_key(name)
        expected = "3.5*8"
        self.wait_for_text(edit, expected)

    def test_dragging_at_scale_2(self):
        self.at_dpi(144)
        recorder, keypad = self.start_session("full")
        self.assertEqual(keypad.scale(), 2)
        left, top = keypad.position()
        self.assertEqual(keypad.drag_body(90, 60), (left + 90, top + 60))
        # Still whole and still typing where it went.
        self.assertEqual(keypad.scale(), 2)
        recorder.activate()
        keypad.click_key("7")
        self.assertEqual(recorder.wait_for_keys(1, "a click after the drag"), [VK["7"]])

    def test_no_torn_key_at_scale_2(self):
        self.at_dpi(192)
        recorder, keypad = self.start_session("full", RECORDER_RECT)
        info = keypad.info()
        self.assertEqual(keypad.scale(info), 2)
        width, height = 2 * KEYPAD_WIDTH, 2 * KEYPAD_HEIGHT
        grabber = FrameGrabber(info["client_x"], info["client_y"], width, height)
        self.addCleanup(grabber.close)
        judge = SquareJudge("full", 4 * KEYPAD_WIDTH)

        def halved(frame):
            """The frame at scale 1, and whether each 2 x 2 block was one colour."""
            rows, whole = [], True
            for y in range(0, height, 2):
                top = frame[y * grabber.stride:y * grabber.stride + 4 * width]
                below = frame[(y + 1) * grabber.stride:(y + 1) * grabber.stride + 4 * width]
                pixels = array("I", top)
                whole = whole and top == below and pixels[0::2] == pixels[1::2]
                rows.append(pixels[0::2].tobytes())
            return b"".join(rows), whole

        wait_until(lambda: not judge.torn_squares(halved(grabber.grab())[0]), "the keypad drawn")
        results = {}
        for state, point in (("over a key", keypad.key_center("5")),
                             ("over the body", keypad.body_point())):
            move_pointer(*point)
            results[state] = grab_distinct(grabber, STATE_SECONDS)
        x, y = keypad.key_center("6")
        move_pointer(x, y)
        clicks = []
        for _ in range(10):
            clicks += ["mousedown", "1", "sleep", "0.15", "mouseup", "1", "sleep", "0.15"]
        clicker = subprocess.Popen(["xdotool", *clicks])
        self.addCleanup(lambda: clicker.poll() is None and (clicker.kill(), clicker.wait()))
        results["clicking a key"] = grab_distinct(grabber, 3.0)
        clicker.wait(TIMEOUT)
        self.assertTrue(recorder.wait_for_keys(1, "clicking the 6 key"))
        report = []
        for state, (frames, grabs) in results.items():
            self.assertGreater(len(frames), 8, f"{state}: {len(frames)} frames in {grabs} grabs")
            torn, mixed = [], 0
            for number, frame in enumerate(frames):
                small, whole = halved(frame)
                mixed += not whole
                squares = judge.torn_squares(small)
                if squares:
                    torn.append((number, squares))
            print(f"\n  {state} at scale 2: {grabs} grabs, {len(frames)} distinct frames, "
                  f"{len(torn)} torn, {mixed} with mixed blocks", end="", file=sys.stderr)
            if torn or mixed:
                report.append(f"{state}: {len(torn)} torn and {mixed} mixed of {len(frames)}: "
                              f"{torn[:3]}")
        print(file=sys.stderr)
        self.assertEqual(report, [], "\n".join(report))

    def test_about_box_grows_with_the_dpi_and_shows_all_its_text(self):
        sizes = {}
        for dpi in (96, 192):
            with self.case(dpi=dpi):
                self.at_dpi(dpi)
                keypad = self.start_keypad("plain")
                self.probe.post(keypad.hwnd, harness.WM_COMMAND, harness.MAINCMD_ABOUT)
                box = keypad.about_box()
                info = self.probe.info(box)
                sizes[dpi] = (info["client_w"], info["client_h"])
                texts = []
                for child in self.probe.children(box):
                    c = self.probe.info(child)
                    texts.append(c["title"])
                    # Every control, its text with it, lies inside the box.
                    self.assertGreaterEqual(c["client_x"], info["client_x"], c["title"])
                    self.assertGreaterEqual(c["client_y"], info["client_y"], c["title"])
                    self.assertLessEqual(c["client_x"] + c["client_w"],
                                         info["client_x"] + info["client_w"], c["title"])
                    self.assertLessEqual(c["client_y"] + c["client_h"],
                                         info["client_y"] + info["client_h"], c["title"])
                self.assertIn("OK", texts)
                self.probe.post(box, harness.WM_COMMAND, harness.IDOK)
                wait_until(lambda: not self.probe.info(box)["exists"], "the About box closed")
                self.assertEndsCleanly(keypad.close())
        # The system scales the dialog with its font: about twice as large at 192 DPI.
        self.assertGreaterEqual(sizes[192][0], 1.8 * sizes[96][0], sizes)
        self.assertGreaterEqual(sizes[192][1], 1.8 * sizes[96][1], sizes)

    def test_each_size_of_the_window_menu(self):
        for build in ("full", "plain"):
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                corner = keypad.position()
                self.wait_for_size(keypad, 1, "at 96 dpi")
                for choice, k in ((2, 2), (3, 3), (1, 1), ("automatic", 1), (2, 2)):
                    self.probe.send(keypad.hwnd, WM_SYSCOMMAND, SIZE_COMMANDS[choice])
                    self.wait_for_size(keypad, k, f"after choosing {choice}")
                    self.assertEqual(keypad.position(), corner, f"corner after {choice}")
                keypad.click_key("4")
                self.assertEqual(recorder.wait_for_keys(1, "a click at 2x"), [VK["4"]])
                self.assertEndsCleanly(keypad.close())
                # The full build comes back at the chosen size; the plain one automatic.
                keypad = self.start_keypad(build)
                if build == "full":
                    keypad.restore()
                self.wait_for_size(keypad, 2 if build == "full" else 1, "after a restart")
                self.assertEndsCleanly(keypad.close())


if __name__ == "__main__":
    unittest.main()
