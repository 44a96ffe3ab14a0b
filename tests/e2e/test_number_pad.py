"""The number pad's own keys for the digits and Enter, and a decimal point of the
user's choice: what arrives in the recorder under US, French and German layouts,
with Num Lock on and with Alt held through X, chosen by command, window menu and
Settings box, kept by the full build across a restart, and typed alike by a
click, a held key's repeats, an assistive program's press, a rest and a scan's
pick.

Under Wine an Alt code is not composed from injected number-pad digits (Windows
composes it), so the tests look at what the keypad sends: the digits as system
keys under the held Alt, and no Alt of the keypad's own."""

import subprocess
import unittest

from harness import (BUILDS, KEY, SCAN, TIMEOUT, VK, WM_SYSCOMMAND, HighlightWatch,
                     KeypadTestCase, click, give_x_focus, move_pointer, press_button,
                     press_keyboard_key, release_button, row_of, scan_of, wait_until, xdotool)
from test_accessibility import assistive_client
from test_layouts import set_layout

DIGITS_MAIN_ROW, NUMBER_PAD_KEYS = 0x0700, 0x0710
DECIMAL_KEY, ALWAYS_A_POINT, ALWAYS_A_COMMA = 0x0720, 0x0730, 0x0740
SIZE_2X = 0x0030
TYPE_BY_RESTING, SCAN_WITH_A_SWITCH = 0x0060, 0x0070
REST_HALF_A_SECOND, SCAN_STEP_2_S = 0x0100, 0x0240
SETTINGS = 0x0500
BM_GETCHECK = 0x00F0
VK_PACKET, VK_OEM_COMMA, VK_OEM_PERIOD, VK_NUMLOCK = 0xE7, 0xBC, 0xBE, 0x90
ALT_KEYS = {0x12, 0xA4, 0xA5}

# What the number pad's keys send: (virtual-key code, (scan code, extended)).
NUMBER_PAD = {
    **{digit: (0x60 + int(digit), (scan, 0)) for digit, scan in
       zip("0123456789", (0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49))},
    "enter": (VK["enter"], (0x1C, 1)),
}


def records(strokes):
    """Key messages as (kind, key, (scan code, extended))."""
    return [(kind, vk, scan_of(lparam)) for kind, vk, lparam in strokes]


def number_pad_records(names):
    return [(kind, *NUMBER_PAD[name]) for name in names for kind in ("down", "up")]


def num_lock_on():
    result = subprocess.run(["xset", "q"], capture_output=True, text=True, timeout=30, check=True)
    return "Num Lock:    on" in result.stdout


class NumberPadTest(KeypadTestCase):

    def choose(self, keypad, *commands):
        for command in commands:
            self.probe.send(keypad.hwnd, WM_SYSCOMMAND, command)

    def clicks(self, recorder, keypad, names):
        """Clicks the keys in turn; their records in the recorder, once all are in."""
        since = len(recorder.strokes())
        for name in names:
            keypad.click_key(name)
        wait_until(lambda: len(recorder.strokes()) >= since + 2 * len(names),
                   lambda: f"clicks on {names} in the recorder; it has {recorder.strokes()[since:]}")
        recorder.wait_for_releases(f"clicks on {names}")
        return recorder.strokes()[since:]

    def in_layout(self, layout):
        # Registered first, so it runs after the programs of the case have ended.
        self._on_cleanup(lambda: set_layout("us"))
        set_layout(layout)

    def test_number_pad_keys_arrive_with_the_number_pads_codes_under_us_and_french(self):
        keys = list("0123456789") + ["enter"]
        for layout, build in (("us", "full"), ("fr", "plain")):
            with self.case(layout=layout, build=build):
                self.in_layout(layout)
                recorder, keypad = self.start_session(build)
                self.choose(keypad, NUMBER_PAD_KEYS)
                self.assertEqual(records(self.clicks(recorder, keypad, keys)),
                                 number_pad_records(keys))
                self.assertEqual(recorder.held_modifiers()[-1], 0, "a modifier was left down")
                # The other keys are as they were: the decimal key and an operator.
                self.assertEqual(records(self.clicks(recorder, keypad, ["decimal", "add"])),
                                 [(kind, VK[name], SCAN[name]) for name in ("decimal", "add")
                                  for kind in ("down", "up")])

    def test_with_num_lock_on_the_number_pads_digits_also_arrive_as_characters(self):
        recorder, keypad = self.start_session("plain")
        self.choose(keypad, NUMBER_PAD_KEYS)
        self.assertFalse(num_lock_on(), "the lane starts with Num Lock on")
        give_x_focus(recorder.title)
        self._on_cleanup(lambda: num_lock_on() and press_keyboard_key("Num_Lock"))
        press_keyboard_key("Num_Lock")
        wait_until(lambda: VK_NUMLOCK in recorder.keys_down(), "Num Lock in the recorder")
        recorder.wait_for_releases("Num Lock")
        digits = "7410852963"
        typed = self.clicks(recorder, keypad, list(digits))
        self.assertEqual(records(typed), number_pad_records(digits))
        wait_until(lambda: recorder.characters() == digits,
                   lambda: f"{digits!r} as characters; the recorder has {recorder.characters()!r}")
        self.assertTrue(num_lock_on(), "the keypad turned Num Lock off")

    def test_with_alt_held_the_clicked_digits_come_as_system_keys_and_alt_stays_down(self):
        recorder, keypad = self.start_session("full")
        self.choose(keypad, NUMBER_PAD_KEYS)
        give_x_focus(recorder.title)
        self._on_cleanup(lambda: xdotool("keyup", "Alt_L"))
        xdotool("keydown", "Alt_L")
        wait_until(lambda: ALT_KEYS & set(recorder.keys_down()), "Alt down in the recorder")
        since = len(recorder.system_strokes())
        code = "0176"  # the degree sign's Alt code
        for digit in code:
            keypad.click_key(digit)
        # X does not repeat a held modifier: whatever comes of Alt meanwhile is the keypad's.
        typed = wait_until(
            lambda: len(recorder.system_strokes()) >= since + 2 * len(code)
            and recorder.system_strokes()[since:],
            lambda: f"the digits of {code} in the recorder; it has {recorder.strokes()[since:]}")
        self.assertEqual([(kind, vk, scan_of(lparam), system, ours)
                          for kind, vk, lparam, system, ours in typed],
                         [(kind, vk, scan, True, True) for kind, vk, scan
                          in number_pad_records(code)], "(kind, key, scan, system key, keypad's)")
        self.assertTrue(recorder.held_modifiers()[-1] & 4, "Alt not down after the last digit")

        # Alt still held, the keypad in front (Wine activates a window whose body is
        # dragged): the next key brings the recorder back first, and lets go of no Alt
        # on the way.
        keypad.drag_body(0, 30)
        wait_until(lambda: self.probe.foreground()["foreground"] == keypad.hwnd,
                   "the keypad in front after its drag")
        since = len(recorder.system_strokes())
        keypad.click_key("0")
        wait_until(lambda: self.probe.foreground()["foreground"] == recorder.hwnd,
                   "the key to bring the recorder back")
        typed = wait_until(
            lambda: len(recorder.system_strokes()) >= since + 2
            and recorder.system_strokes()[since:],
            lambda: f"0 in the recorder; it has {recorder.strokes()[since:]}")
        self.assertEqual([(kind, vk, scan_of(lparam), system, ours)
                          for kind, vk, lparam, system, ours in typed],
                         [(kind, vk, scan, True, True) for kind, vk, scan
                          in number_pad_records("0")],
                         "(kind, key, scan, system key, keypad's) after bringing the recorder back")
        self.assertTrue(recorder.held_modifiers()[-1] & 4,
                        "Alt not down after the key that brought the recorder back")

        xdotool("keyup", "Alt_L")
        wait_until(lambda: [s for s in recorder.strokes()[since:] if s[1] in ALT_KEYS],
                   "Alt's release in the recorder")
        self.assertEqual([kind for kind, vk, _ in recorder.strokes() if vk in ALT_KEYS],
                         ["down", "up"], "an Alt of the keypad's own")

    def test_a_point_or_a_comma_of_your_choice_on_german_us_and_french(self):
        cases = [
            # (X layout, digits, [(choice, character, the key it arrives as, with the
            #  scan code of that key on the layout; a character carries itself there)])
            ("de", DIGITS_MAIN_ROW, [(ALWAYS_A_POINT, ".", VK_OEM_PERIOD, 0x34)]),
            ("us", DIGITS_MAIN_ROW, [(ALWAYS_A_COMMA, ",", VK_OEM_COMMA, 0x33)]),
            # AZERTY: the comma has a key of its own, the point wants Shift.
            ("fr", NUMBER_PAD_KEYS, [(ALWAYS_A_POINT, ".", VK_PACKET, ord(".")),
                                     (ALWAYS_A_COMMA, ",", VK_OEM_COMMA, 0x32)]),
        ]
        for layout, digits, choices in cases:
            with self.case(layout=layout):
                self.in_layout(layout)
                recorder, keypad = self.start_session("plain")
                self.choose(keypad, digits)
                for choice, character, key, scan in choices:
                    with self.subTest(character=character):
                        before = recorder.characters()
                        self.choose(keypad, choice)
                        typed = self.clicks(recorder, keypad, ["decimal"])
                        wait_until(lambda: len(recorder.characters()) > len(before),
                                   f"the decimal key's character under {layout}")
                        self.assertEqual(recorder.characters()[len(before):], character)
                        self.assertEqual(records(typed), [("down", key, (scan, 0)),
                                                          ("up", key, (scan, 0))])
                        self.assertEqual(recorder.held_modifiers()[-1], 0)

    def test_a_point_follows_a_layout_changed_while_the_keypad_runs(self):
        self.in_layout("us")
        recorder, keypad = self.start_session("plain")
        self.choose(keypad, ALWAYS_A_POINT)
        # US: the point's own key; then AZERTY, where that key wants Shift: the character.
        for layout, key, scan in (("us", VK_OEM_PERIOD, 0x34), ("fr", VK_PACKET, ord("."))):
            with self.subTest(layout=layout):
                set_layout(layout)
                before = recorder.characters()
                typed = self.clicks(recorder, keypad, ["decimal"])
                wait_until(lambda: len(recorder.characters()) > len(before),
                           f"the decimal key's character under {layout}")
                self.assertEqual(recorder.characters()[len(before):], ".")
                self.assertEqual(records(typed), [("down", key, (scan, 0)), ("up", key, (scan, 0))])

    def test_the_full_build_keeps_both_choices_across_a_restart_and_the_plain_build_does_not(self):
        for build in BUILDS:
            with self.case(build=build):
                self.probe.delete_saved_position()  # and what the full build stored
                recorder, keypad = self.start_session(build)
                self.choose(keypad, NUMBER_PAD_KEYS, ALWAYS_A_COMMA)
                stores = build == "full"
                self.assertEqual(self.probe.stored_dword("Digits"), 1 if stores else None)
                self.assertEqual(self.probe.stored_dword("Decimal"), 2 if stores else None)
                self.assertEndsCleanly(keypad.close())

                keypad = self.start_keypad(build)
                if build == "full":
                    keypad.restore()
                recorder.activate()
                before = recorder.characters()
                typed = self.clicks(recorder, keypad, ["7", "decimal"])
                if stores:
                    self.assertEqual(records(typed[:2]), number_pad_records("7"))
                    self.assertEqual([vk for _, vk, _ in typed[2:]], [VK_OEM_COMMA] * 2)
                    wait_until(lambda: recorder.characters()[len(before):].endswith(","),
                               "the comma after the restart")
                else:
                    self.assertEqual([vk for _, vk, _ in typed],
                                     [VK["7"], VK["7"], VK["decimal"], VK["decimal"]])

    def test_the_window_menu_and_the_settings_box_choose_them_at_once(self):
        recorder, keypad = self.start_session("full")
        # The window menu: Digits, the third item from the bottom, then its last.
        menu = self.open_window_menu(keypad)
        move_pointer(*self.menu_item_point(menu, 3))
        submenu = wait_until(lambda: [m for m in self.shown_menus() if m != menu],
                             "the Digits submenu")[0]
        click(*self.menu_item_point(submenu, 1))
        wait_until(lambda: not self.shown_menus(), "the menu closed by its choice")
        self.assertEqual(self.probe.stored_dword("Digits"), 1)
        self.assertEqual(records(self.clicks(recorder, keypad, ["7"])), number_pad_records("7"))

        # The box: each choice at once, with no Keep to press.
        self.probe.post(keypad.hwnd, WM_SYSCOMMAND, SETTINGS)
        box = keypad.settings_box()
        for command, value, stored in ((ALWAYS_A_POINT, "Decimal", 1),
                                       (DIGITS_MAIN_ROW, "Digits", 0)):
            with self.subTest(command=hex(command)):
                button = keypad.box_button(box, command=command)
                info = self.probe.info(button)
                click(info["client_x"] + info["client_w"] // 2,
                      info["client_y"] + info["client_h"] // 2)
                wait_until(lambda: self.probe.send(button, BM_GETCHECK) == 1,
                           f"{self.probe.text(button)!r} chosen")
                self.assertEqual(self.probe.stored_dword(value), stored)
                self.assertFalse(self.probe.info(keypad.box_button(box, "Keep"))["visible"],
                                 "Keep asked for")
        close = self.probe.info(keypad.box_button(box, "Close"))
        click(close["client_x"] + close["client_w"] // 2, close["client_y"] + close["client_h"] // 2)
        wait_until(lambda: not self.probe.info(box)["exists"], "the box closed")
        recorder.activate()
        before = recorder.characters()
        typed = self.clicks(recorder, keypad, ["7", "decimal"])
        self.assertEqual([vk for _, vk, _ in typed], [VK["7"]] * 2 + [VK_OEM_PERIOD] * 2)
        wait_until(lambda: recorder.characters()[len(before):] == "7.", "7 and a point")

    def test_the_settings_box_with_its_new_rows_fits_the_screen_at_2x(self):
        recorder, keypad = self.start_session("plain")
        self.choose(keypad, SIZE_2X)
        wait_until(lambda: keypad.scale() == 2, "the keypad at 2x")
        self.probe.post(keypad.hwnd, WM_SYSCOMMAND, SETTINGS)
        box = keypad.settings_box()
        left, top, right, bottom = self.probe.work_area(box)
        info = self.probe.info(box)
        self.assertTrue(left <= info["left"] and top <= info["top"] and info["right"] <= right
                        and info["bottom"] <= bottom,
                        f"the box at {info['left'], info['top'], info['right'], info['bottom']} "
                        f"in the work area {left, top, right, bottom}")
        for command in (DIGITS_MAIN_ROW, NUMBER_PAD_KEYS, DECIMAL_KEY, ALWAYS_A_POINT,
                        ALWAYS_A_COMMA):
            with self.subTest(command=hex(command)):
                button = self.probe.info(keypad.box_button(box, command=command))
                self.assertTrue(button["visible"])
                self.assertGreaterEqual(min(button["client_w"], button["client_h"]), 60,
                                        "smaller than a key at 2x")
                self.assertTrue(left <= button["client_x"] and
                                button["client_x"] + button["client_w"] <= right and
                                top <= button["client_y"] and
                                button["client_y"] + button["client_h"] <= bottom)
        self.probe.post(box, WM_SYSCOMMAND, 0xF060)
        wait_until(lambda: not self.probe.info(box)["exists"], "the box closed")

    def test_a_rest_and_a_scan_pick_type_the_same_records_as_a_click(self):
        recorder, keypad = self.start_session("full")
        self.choose(keypad, NUMBER_PAD_KEYS)
        expected = number_pad_records("7")
        self.assertEqual(records(self.clicks(recorder, keypad, ["7"])), expected, "a click")

        since, presses = len(recorder.strokes()), len(recorder.keys_down())
        answer = assistive_client("press", f"{keypad.key_window('7'):x}")
        self.assertEqual(answer, [("pressed", {"hr": "00000000"})])
        recorder.wait_for_keys(presses + 1, "the default action of 7")
        recorder.wait_for_releases("the default action of 7")
        self.assertEqual(records(recorder.strokes()[since:]), expected, "the default action")

        # Held: the press and each repeat, a whole press and release every time.
        since = len(recorder.strokes())
        press_button(*keypad.key_center("7"))
        wait_until(lambda: len(recorder.strokes()) >= since + 6, "7 held to repeat twice")
        release_button(*keypad.key_center("7"))
        recorder.wait_for_releases("7 held")
        held = records(recorder.strokes()[since:])
        self.assertEqual(held, expected * (len(held) // 2), "a held key's repeats")

        since, presses = len(recorder.strokes()), len(recorder.keys_down())
        self.choose(keypad, REST_HALF_A_SECOND, TYPE_BY_RESTING)
        keypad.move_to_key("7")
        recorder.wait_for_keys(presses + 1, "a rest on 7")
        recorder.wait_for_releases("a rest on 7")
        self.assertEqual(records(recorder.strokes()[since:]), expected, "a rest")
        move_pointer(*keypad.body_point())

        since = len(recorder.strokes())
        keys = HighlightWatch(keypad, self._on_cleanup).started()
        self.choose(keypad, SCAN_STEP_2_S, SCAN_WITH_A_SWITCH)
        give_x_focus(recorder.title)
        keys.wait_for(row_of("7"), "the row of 7", fresh=True)
        press_keyboard_key("space")
        keys.wait_for(frozenset({KEY["7"]}), "7", fresh=True)
        press_keyboard_key("space")
        wait_until(lambda: len(recorder.strokes()) >= since + 2, "the scan's pick of 7",
                   timeout=TIMEOUT)
        recorder.wait_for_releases("the scan's pick of 7")
        self.assertEqual(records(recorder.strokes()[since:]), expected, "a scan's pick")

    # The window menu, as the commands suite reads it.
    def shown_menus(self):
        return [w for w in self.probe.z_order()
                if self.probe.info(w).get("class") == "#32768"]

    def open_window_menu(self, keypad):
        click(*keypad.body_point(), button=3)
        return wait_until(lambda: self.shown_menus(), "the window menu")[0]

    def menu_item_point(self, menu, from_the_bottom):
        # Imported here: at the top, the suite would run the commands suite's tests too.
        from test_commands import CommandKeysTest
        return CommandKeysTest.menu_item_point(self, menu, from_the_bottom)


if __name__ == "__main__":
    unittest.main()
