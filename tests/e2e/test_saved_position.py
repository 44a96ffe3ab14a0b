"""The full build reopens where it was closed; the plain build leaves the registry alone."""

import struct
import subprocess
import unittest

from harness import DEFAULT_POSITION, KeypadTestCase, wait_until, wine_environment

REG_BINARY = 3
MASK_LEFT, MASK_TOP = 0x5A3C96E1, 0xC3A5695A


def decode_position(data):
    left, top = struct.unpack("<II", data)
    return struct.unpack("<ii", struct.pack("<II", left ^ MASK_LEFT, top ^ MASK_TOP))


class SavedPositionTest(KeypadTestCase):

    def run_full_keypad(self, drag_by=None, close_minimized=False):
        """One run of the full build: restored, perhaps dragged, then closed.
        Returns where it opened and where it was closed."""
        keypad = self.start_keypad("full")
        keypad.restore()
        opened = closed = keypad.position()
        if drag_by:
            closed = keypad.drag_body(*drag_by)
        if close_minimized:
            keypad.click_key("minimize")
            # A posted close would overtake the click still on its way.
            wait_until(lambda: keypad.info()["iconic"], "the keypad minimized")
            self.assertEndsCleanly(keypad.close())
        else:
            keypad.click_key("close")
            self.assertEndsCleanly(keypad.process)
        return opened, closed

    def stored_value(self):
        value = self.probe.saved_position_value()
        self.assertIsNotNone(value, "no saved position in the registry")
        kind, data = value
        self.assertEqual(kind, REG_BINARY)
        self.assertEqual(len(data), 8)
        return data

    def test_the_keypad_reopens_where_it_was_closed(self):
        # (drag before closing, position expected at the next start)
        cases = [
            ((237, 163), (337, 263)),
            # Partly off the left and top edges: negative coordinates come back unchanged.
            ((-140, -125), (-40, -25)),
            (None, DEFAULT_POSITION),
        ]
        for drag_by, reopened in cases:
            with self.case(drag_by=drag_by):
                self.probe.delete_saved_position()
                opened, closed = self.run_full_keypad(drag_by)
                self.assertEqual(opened, DEFAULT_POSITION, "first run without a saved position")
                self.assertEqual(closed, reopened)
                self.stored_value()
                self.assertEqual(self.run_full_keypad()[0], reopened)

    def test_closing_while_minimized_keeps_the_position_read_at_start(self):
        for saved_first in (True, False):
            with self.case(saved_first=saved_first):
                self.probe.delete_saved_position()
                expected = DEFAULT_POSITION
                if saved_first:
                    expected = self.run_full_keypad(drag_by=(150, 90))[1]
                before = self.probe.saved_position_value()

                # A run that moves the keypad, then minimizes it and closes it from there.
                opened, moved = self.run_full_keypad(drag_by=(60, 200), close_minimized=True)
                self.assertEqual(opened, expected)
                self.assertNotEqual(moved, expected)
                # Stored all the same: the first run leaves the default position behind.
                stored = self.stored_value()
                if before is not None:
                    self.assertEqual(stored, before[1])
                self.assertEqual(self.run_full_keypad()[0], expected)

    def end_session(self):
        """Logs off: Wine sends every window of the prefix WM_QUERYENDSESSION and
        WM_ENDSESSION, then ends its programs."""
        result = subprocess.run(["wine", "wineboot", "--end-session"], env=wine_environment(),
                                capture_output=True, text=True, errors="replace", timeout=120)
        self.assertEqual(result.returncode, 0, f"wineboot --end-session: {result.stderr}")
        # The log-off may take the probe with it; the rest of the suite needs one.
        self.restart_probe()

    def test_logging_off_stores_the_position_of_the_open_keypad(self):
        # (build, minimized before the log-off, position stored by the log-off)
        cases = [
            ("full", False, (333, 222)),
            # Minimized: the position read at start, as closing would store it.
            ("full", True, DEFAULT_POSITION),
            ("plain", False, None),
        ]
        for build, minimized, stored in cases:
            with self.case(build=build, minimized=minimized):
                self.probe.delete_saved_position()
                keypad = self.start_keypad(build)
                if build == "full":
                    keypad.restore()
                self.assertEqual(keypad.drag_body(233, 122), (333, 222))
                if minimized:
                    keypad.click_key("minimize")
                    wait_until(lambda: keypad.info()["iconic"], "the keypad minimized")

                self.end_session()
                self.assertEndsCleanly(keypad.process)
                value = self.probe.saved_position_value()
                if stored is None:
                    self.assertIsNone(value)
                    continue
                self.assertIsNotNone(value, "nothing stored at log-off")
                kind, data = value
                self.assertEqual((kind, len(data)), (REG_BINARY, 8))
                self.assertEqual(decode_position(data), stored)
                self.assertEqual(self.run_full_keypad()[0], stored)

    def test_the_plain_build_neither_reads_nor_writes_the_saved_position(self):
        for saved_first in (True, False):
            with self.case(saved_first=saved_first):
                self.probe.delete_saved_position()
                if saved_first:
                    self.run_full_keypad(drag_by=(200, 170))
                before = self.probe.saved_position_value()

                keypad = self.start_keypad("plain")
                self.assertEqual(keypad.position(), DEFAULT_POSITION)
                keypad.drag_body(120, 80)
                keypad.click_key("close")
                self.assertEndsCleanly(keypad.process)
                self.assertEqual(self.probe.saved_position_value(), before)


if __name__ == "__main__":
    unittest.main()
