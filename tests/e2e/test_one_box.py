"""While a box of the keypad is open: the hotkey typed on the keyboard and the
Minimize key pressed by an assistive program leave the keypad and its box on
the screen, and a press on the keypad beneath the box rings no bell, still the
switch when scanning. The bell is read from the X server, where Wine rings it.
"""

import ctypes
import ctypes.util
import time
import unittest

from harness import (BUILDS, MAINCMD_ABOUT, WM_COMMAND, WM_SYSCOMMAND, HighlightWatch,
                     KeypadTestCase, click, give_x_focus, press_keyboard_key, wait_until)
from test_accessibility import assistive_client

SETTINGS = 0x0500
TYPE_BY_SCANNING, SCAN_STEP_2_S = 0x0070, 0x0240
IDCANCEL = 2
XKB_USE_CORE_KEYBOARD = 0x100
XKB_BELL_NOTIFY = 8
XKB_BELL_NOTIFY_MASK = 1 << XKB_BELL_NOTIFY


class BellWatch:
    """Counts the bells the X server rings, for any client, through XKB's bell
    events on a connection of its own."""

    def __init__(self, on_cleanup):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XkbQueryExtension", "XkbSelectEvents", "XPending", "XNextEvent", "XBell",
                     "XFlush", "XCloseDisplay"):
            getattr(self.x, name).argtypes = None
        self.display = ctypes.c_void_p(self.x.XOpenDisplay(None))
        if not self.display:
            raise AssertionError("cannot open the X display for the bell watch")
        on_cleanup(lambda: self.x.XCloseDisplay(self.display))
        fields = [ctypes.c_int() for _ in range(5)]
        if not self.x.XkbQueryExtension(self.display, *map(ctypes.byref, fields)):
            raise AssertionError("the X server has no XKB, which tells of bells")
        self.event_base = fields[1].value
        self.x.XkbSelectEvents(self.display, ctypes.c_uint(XKB_USE_CORE_KEYBOARD),
                               ctypes.c_ulong(XKB_BELL_NOTIFY_MASK),
                               ctypes.c_ulong(XKB_BELL_NOTIFY_MASK))
        self.x.XFlush(self.display)
        self.bells = 0

    def count(self):
        event = ctypes.create_string_buffer(256)  # an XEvent is 192 bytes
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, event)
            kind = int.from_bytes(event.raw[0:4], "little")
            # XkbAnyEvent: type, serial, send_event, display, time, then xkb_type.
            xkb_kind = int.from_bytes(event.raw[40:44], "little")
            if kind == self.event_base and xkb_kind == XKB_BELL_NOTIFY:
                self.bells += 1
        return self.bells

    def ring(self):
        self.x.XBell(self.display, 0)
        self.x.XFlush(self.display)


def holds(condition, seconds, what):
    """Checks that condition stays true for the whole time: what was asked for
    through X or another program has had every chance to arrive."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not condition():
            raise AssertionError(what)
        time.sleep(0.05)


class OneBoxTest(KeypadTestCase):

    def shown(self, keypad, box):
        info = keypad.info()
        return not info["iconic"] and info["visible"] and self.probe.info(box).get("visible")

    def body_point_beside(self, keypad, box):
        """A point of the bare body that the box does not cover: About opens over the keypad."""
        cover = self.probe.info(box)
        for x, y in ((62, 77), (62, 122), (62, 167), (62, 212), (287, 212), (62, 232)):
            point = keypad.art_point(x, y)
            if not (cover["left"] <= point[0] < cover["right"]
                    and cover["top"] <= point[1] < cover["bottom"]):
                return point
        raise AssertionError(f"the box covers the whole keypad: {cover}")

    def press_minimize_key(self, keypad):
        answer = assistive_client("press", f"{keypad.key_window('minimize'):x}")
        self.assertEqual(answer, [("pressed", {"hr": "00000000"})])

    def test_the_hotkey_and_the_minimize_key_leave_a_keypad_with_a_box_alone(self):
        for build in BUILDS:
            with self.case(build=build):
                recorder, keypad = self.start_session(build)
                self.probe.post(keypad.hwnd, WM_SYSCOMMAND, SETTINGS)
                box = keypad.settings_box()
                # Typed where the user works, as the hotkey is meant to be.
                give_x_focus(recorder.title)
                press_keyboard_key("super+shift+k")
                holds(lambda: self.shown(keypad, box), 1.5,
                      "the hotkey minimized the keypad under its box")
                self.press_minimize_key(keypad)
                holds(lambda: self.shown(keypad, box), 1.5,
                      "the Minimize key minimized the keypad under its box")

                self.probe.post(box, WM_COMMAND, IDCANCEL)
                wait_until(lambda: not self.probe.info(box)["exists"], "the box closed")
                give_x_focus(recorder.title)
                press_keyboard_key("super+shift+k")
                wait_until(lambda: keypad.info()["iconic"], "the hotkey to minimize the keypad")
                press_keyboard_key("super+shift+k")
                wait_until(lambda: not keypad.info()["iconic"], "the hotkey to bring it back")
                self.press_minimize_key(keypad)
                wait_until(lambda: keypad.info()["iconic"], "the Minimize key to minimize it")

    def test_a_press_on_the_keypad_under_a_box_rings_no_bell(self):
        bells = BellWatch(self.addCleanup)
        for build, scanning in (("plain", False), ("full", True)):
            with self.case(build=build, scanning=scanning):
                recorder, keypad = self.start_session(build)
                buttons = HighlightWatch(keypad, self._on_cleanup, box=True).started()
                if scanning:
                    for command in (SCAN_STEP_2_S, TYPE_BY_SCANNING):
                        self.probe.send(keypad.hwnd, WM_SYSCOMMAND, command)
                self.probe.post(keypad.hwnd, WM_COMMAND, MAINCMD_ABOUT)
                box = keypad.about_box()
                body = self.body_point_beside(keypad, box)
                heard = bells.count()
                bells.ring()
                wait_until(lambda: bells.count() == heard + 1, "the watch to hear a bell")
                if scanning:
                    # Each press on the body is the switch: the row, then OK, which closes the box.
                    buttons.wait_for({"OK", "Settings"}, "About's row", fresh=True)
                    click(*body)
                    buttons.wait_for({"OK"}, "OK", fresh=True)
                    click(*body)
                    wait_until(lambda: not self.probe.info(box)["exists"],
                               "the second press on the body to pick OK")
                else:
                    for button in (1, 3, 1):
                        click(*body, button=button)
                    holds(lambda: self.probe.info(box).get("visible"), 1.0,
                          "a press on the body closed the box")
                    self.probe.post(box, WM_COMMAND, IDCANCEL)
                    wait_until(lambda: not self.probe.info(box)["exists"], "the box closed")
                holds(lambda: bells.count() == heard + 1, 0.5, "a press on the body rang the bell")
                self.assertEqual(recorder.keys_down(), [], "a press reached the application")


if __name__ == "__main__":
    unittest.main()
