"""The full build reopens where it was closed; the plain build leaves the registry alone."""

import unittest

from harness import DEFAULT_POSITION, KeypadTestCase, wait_until

REG_BINARY = 3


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
            self.assertEqual(keypad.close(), 0)
        else:
            keypad.click_key("close")
            self.assertEqual(keypad.process.wait_for_exit(), 0)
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
                self.assertEqual(keypad.process.wait_for_exit(), 0)
                self.assertEqual(self.probe.saved_position_value(), before)


if __name__ == "__main__":
    unittest.main()
