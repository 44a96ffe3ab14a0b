"""Every frame that reaches the screen is a finished one.

The keypad's screen area is grabbed with XGetImage as fast as the X server
answers, for a few seconds in each pointer state and while a key is clicked.
A key square caught half-drawn shows either colours that no finished face
has (the in-between colour of a masked copy) or the bare background with no
figure and no legend.
"""

import ctypes
import ctypes.util
import hashlib
import subprocess
import sys
import time
import unittest
from array import array

import harness
from harness import (BAND_EDGE_INK, BASE_COLOR, IDLE_INK, KEY_COUNT, KEY_SIZE, KEYPAD_HEIGHT,
                     KEYPAD_WIDTH, SPARK_COLOR, TIMEOUT, KeypadTestCase, key_origin, move_pointer,
                     read_bmp, wait_until)

# The palette of each build: the named colours and the 15 group shades.
HOVER_INK = (157, 126, 47)
PRESS_INK = (203, 180, 46)
COMMAND_SHADES = {"full": [(68, 168, 75), (80, 255, 88)], "plain": [(55, 136, 62), (80, 250, 88)]}


def palette(build):
    shades = [(107, 56, 65), (175, 46, 58), (247, 81, 94),
              IDLE_INK, PRESS_INK, SPARK_COLOR,
              (63, 79, 57), *COMMAND_SHADES[build],
              (72, 72, 72), (126, 126, 126), (199, 199, 199),
              (63, 94, 107), (64, 84, 196), (35, 92, 245)]
    return {BASE_COLOR, IDLE_INK, HOVER_INK, PRESS_INK, BAND_EDGE_INK, SPARK_COLOR, *shades}


def packed(rgb):
    """A pixel as a 32-bit X image on a 24-bit screen holds it: 0x00RRGGBB."""
    return rgb[0] << 16 | rgb[1] << 8 | rgb[2]


NOISE = {packed((g, g, g)) for g in range(64)}
# A square is torn above this many pixels of no finished colour, or below this much ink.
MAX_FOREIGN = 30
MIN_INK = 15
# Seconds of grabbing in each pointer state.
STATE_SECONDS = 4.0
CLICKING_SECONDS = 4.5

Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class FrameGrabber:
    """Reads one screen rectangle again and again into one X image, on the
    connection the tests hold open anyway."""

    def __init__(self, left, top, width, height):
        harness.hold_display()
        self.display = ctypes.c_void_p(harness._display_connection)
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_ulong, ctypes.c_int]
        self.xlib.XGetSubImage.restype = ctypes.POINTER(XImage)
        self.xlib.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                           ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(XImage),
                                           ctypes.c_int, ctypes.c_int]
        self.root = self.xlib.XDefaultRootWindow(self.display)
        self.rect = (left, top, width, height)
        self.image = self.xlib.XGetImage(self.display, self.root, *self.rect, ALL_PLANES, Z_PIXMAP)
        if not self.image:
            raise AssertionError("XGetImage gave no image")
        header = self.image.contents
        if header.bits_per_pixel != 32 or header.depth != 24:
            raise AssertionError(f"a 24-bit screen in 32-bit pixels expected, not "
                                 f"{header.depth} in {header.bits_per_pixel}")
        self.stride = header.bytes_per_line
        self.size = self.stride * height

    def grab(self):
        self.xlib.XGetSubImage(self.display, self.root, *self.rect, ALL_PLANES, Z_PIXMAP,
                               self.image, 0, 0)
        return ctypes.string_at(self.image.contents.data, self.size)

    def close(self):
        self.image.contents.destroy_image(ctypes.cast(self.image, ctypes.c_void_p))
        self.image = None


def grab_distinct(grabber, seconds):
    """The distinct frames seen in that many seconds, in the order they came,
    and the number of grabs."""
    seen, frames, grabs = set(), [], 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        frame = grabber.grab()
        grabs += 1
        digest = hashlib.blake2b(frame, digest_size=16).digest()
        if digest not in seen:
            seen.add(digest)
            frames.append(frame)
    return frames, grabs


class SquareJudge:
    """Tells a finished key square from a torn one."""

    def __init__(self, build, stride, origin=(0, 0)):
        """stride: bytes per row of a frame; origin: where the keypad's client area
        starts in a frame."""
        self.ink = {packed(c) for c in palette(build)}
        self.finished = self.ink | NOISE
        skin = read_bmp(f"skin_{build}.bmp")
        self.squares = []  # per key: rows of (byte offset in a frame, skin pixels)
        for index in range(KEY_COUNT):
            left, top = key_origin(index)
            rows = [((y + origin[1]) * stride + 4 * (left + origin[0]),
                     [packed(skin.pixel(x, y)) for x in range(left, left + KEY_SIZE)])
                    for y in range(top, top + KEY_SIZE)]
            self.squares.append(rows)

    def torn_squares(self, frame):
        """(key index, foreign pixels, ink pixels) of each torn square of a frame."""
        torn = []
        for index, rows in enumerate(self.squares):
            foreign = ink = 0
            for offset, skin_row in rows:
                pixels = array("I", frame[offset:offset + 4 * KEY_SIZE])
                for pixel, skin in zip(pixels, skin_row):
                    pixel &= 0xFFFFFF
                    if pixel in self.ink:
                        ink += 1
                    elif pixel != skin and pixel not in self.finished:
                        foreign += 1
            if foreign > MAX_FOREIGN or ink < MIN_INK:
                torn.append((index, foreign, ink))
        return torn


class FrameTest(KeypadTestCase):
    """Frames grabbed from the screen while the keypad runs."""

    def grab_states(self, build):
        """Grabs the keypad in every pointer state; returns {state: (frames, grabs)} and
        the judge of the build's squares."""
        recorder, keypad = self.start_session(build)
        info = keypad.info()
        grabber = FrameGrabber(info["client_x"], info["client_y"], KEYPAD_WIDTH, KEYPAD_HEIGHT)
        self.addCleanup(grabber.close)
        judge = SquareJudge(build, grabber.stride)
        wait_until(lambda: not judge.torn_squares(grabber.grab()), "the keypad drawn")
        results = {}
        for state, point in (("away", harness.POINTER_AWAY), ("over the body", keypad.body_point()),
                             ("over a key", keypad.key_center("5"))):
            move_pointer(*point)
            results[state] = grab_distinct(grabber, STATE_SECONDS)

        # A person's clicks, press and release apart, while the frames are grabbed.
        x, y = keypad.key_center("5")
        move_pointer(x, y)
        clicks = []
        for _ in range(int(CLICKING_SECONDS / 0.3)):
            clicks += ["mousedown", "1", "sleep", "0.15", "mouseup", "1", "sleep", "0.15"]
        clicker = subprocess.Popen(["xdotool", *clicks])
        self.addCleanup(lambda: clicker.poll() is None and (clicker.kill(), clicker.wait()))
        results["clicking a key"] = grab_distinct(grabber, CLICKING_SECONDS)
        clicker.wait(TIMEOUT)
        self.assertTrue(recorder.wait_for_keys(1, "clicking the 5 key"))
        return results, judge

    def test_full_build_shows_only_finished_key_squares(self):
        results, judge = self.grab_states("full")
        report = []
        for state, (frames, grabs) in results.items():
            # Even with the pointer away the noise changes the picture every 120 ms.
            self.assertGreater(len(frames), 8,
                               f"{state}: only {len(frames)} distinct frames in {grabs} grabs")
            torn = [(number, judge.torn_squares(frame)) for number, frame in enumerate(frames)]
            torn = [(number, squares) for number, squares in torn if squares]
            print(f"\n  {state}: {grabs} grabs, {len(frames)} distinct frames, {len(torn)} torn",
                  end="", file=sys.stderr)
            if torn:
                report.append(f"{state}: {len(torn)} of {len(frames)} distinct frames "
                              f"({grabs} grabs) torn, first ones (frame, [(key, foreign, ink)]): "
                              f"{torn[:4]}")
        print(file=sys.stderr)
        self.assertEqual(report, [], "\n".join(report))

    def test_plain_build_never_changes_a_frame(self):
        results, judge = self.grab_states("plain")
        first = None
        for state, (frames, grabs) in results.items():
            for frame in frames:
                self.assertEqual(judge.torn_squares(frame), [], state)
            if first is None:
                first = frames[0]
            self.assertEqual(len(frames), 1, f"{state}: {len(frames)} different frames")
            self.assertTrue(frames[0] == first, f"{state}: the frame changed")


if __name__ == "__main__":
    unittest.main()
