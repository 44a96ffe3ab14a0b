"""The keypad speaks the user's Windows display language, and English where it
has none of its own.

Wine takes the display language from the locale it starts in. Each case starts
the keypad in one and reads what a user and an assistive program meet: the
window menu, the Settings box, About, and the keys' names and default action
through the accessibility interfaces. Wine keeps a menu's items in its own
process, so the menu is read by a test-only build of the keypad that reads it
out (tests/e2e/menu_keypad.cpp).
"""

import unittest

from harness import (BUILDS, IDOK, KEY_NAMES, MAINCMD_ABOUT, TITLES, WM_COMMAND, WM_SYSCOMMAND,
                     KeypadTestCase, wait_until)
from test_accessibility import assistive_client

SETTINGS = 0x0500
READ_MENU = 0x8000 + 0x51  # tests/e2e/menu_keypad.cpp
IDCANCEL = 2

GERMAN = {
    "keys": ["Esc", "Rücktaste", "Entf", "Eingabe", "7", "4", "1", "0", "8", "5", "2",
             "Leertaste", "9", "6", "3", "Dezimal", "Multiplizieren", "Subtrahieren",
             "Tabulator", "Nach-links", "Dividieren", "Addieren", "Nach-oben", "Nach-unten",
             "Minimieren", "Schließen", "Info", "Nach-rechts"],
    "action": "Drücken",
    "settings": "Einstellungen",
    # The window menu's own items, and a submenu's.
    "menu": ["Tippen durch Klicken", "Tippen durch Verweilen auf einer Taste", "Verweilzeit",
             "\t1,5 s", "Automatische Größe", "Größe 2x", "Schalter", "\tEinfg", "Position",
             "\tUnten rechts", "Ausblenden, wenn nicht verwendet",
             "Tastenkombination Win+Umschalt+K", "Dezimaltrennzeichen", "\tImmer ein Komma",
             "Einstellungen..."],
    # The box's rows and buttons.
    "box": ["Tippen", "Verweilzeit", "Griffbereit", "Tippen durch Klicken", "0,5 s",
            "Tastenkombination Win+Umschalt+K",
            "Zwei Schalter: Leertaste geht weiter, Eingabe wählt", "Oben links",
            "Immer ein Komma", "Schließen"],
    "about": {"full": "Info über Orvane", "plain": "Info"},
    "about_texts": {"full": ["OK", "Einstellungen", "Orvane Version 1.4"],
                    "plain": ["OK", "Einstellungen", "Orvix Version 1.0"]},
}
ENGLISH = {
    "keys": KEY_NAMES,
    "action": "Press",
    "settings": "Settings",
    "menu": ["Type by clicking", "Type by resting on a key", "Rest time", "\t1.5 s",
             "Automatic size", "Size 2x", "Switch", "\tInsert", "Place", "\tBottom right",
             "Fade when not in use", "Hotkey Win+Shift+K", "Decimal point", "\tAlways a comma",
             "Settings..."],
    "box": ["Typing", "Rest time", "At hand", "Type by clicking", "0.5 s", "Hotkey Win+Shift+K",
            "Two switches: Space steps, Enter picks", "Top left", "Always a comma", "Close"],
    "about": {"full": "About Orvane", "plain": "About"},
    "about_texts": {"full": ["OK", "Settings", "Orvane ver 1.4"],
                    "plain": ["OK", "Settings", "Orvix Version 1.0"]},
}
# Finnish: a language the keypad does not carry.
LANGUAGES = {"de_DE.UTF-8": GERMAN, "fi_FI.UTF-8": ENGLISH}


class LanguagesTest(KeypadTestCase):

    def start_in(self, build, language):
        keypad = self.start_keypad(build, language=language,
                                   executable=f"e2e_menu_{build}.exe")
        if build == "full":
            keypad.restore()  # the full build starts minimized
        return keypad

    def texts_of(self, window):
        return [self.probe.text(child) for child in self.probe.children(window)]

    def assertAllIn(self, wanted, texts, where):
        missing = [text for text in wanted if text not in texts]
        self.assertEqual(missing, [], f"not in {where}: {texts}")

    def test_the_keys_speak_the_display_language(self):
        for language, words in LANGUAGES.items():
            for build in BUILDS:
                with self.case(build=build, language=language):
                    keypad = self.start_in(build, language)
                    answer = assistive_client("keys", f"{keypad.hwnd:x}")
                    pad = [fields["name"] for kind, fields in answer if kind == "keypad"]
                    keys = [fields for kind, fields in answer if kind == "key"]
                    self.assertEqual(pad, [TITLES[build]], "the keypad's name is a name")
                    self.assertEqual([k["name"] for k in keys], words["keys"])
                    self.assertEqual({k["action"] for k in keys}, {words["action"]})
                    self.assertEndsCleanly(keypad.close())

    def test_the_window_menu_and_the_boxes_speak_the_display_language(self):
        for language, words in LANGUAGES.items():
            for build in BUILDS:
                with self.case(build=build, language=language):
                    keypad = self.start_in(build, language)

                    reader = self.probe.find("OrvixMenuReader")
                    self.assertEqual(self.probe.send(reader, READ_MENU), 1, "no menu read")
                    items = self.probe.text(reader).split("\n")
                    self.assertAllIn(words["menu"], items, "the window menu")

                    self.probe.post(keypad.hwnd, WM_SYSCOMMAND, SETTINGS)
                    box = keypad.settings_box(title=words["settings"])
                    self.assertAllIn(words["box"], self.texts_of(box), "the Settings box")
                    self.probe.post(box, WM_COMMAND, IDCANCEL)
                    wait_until(lambda: not self.probe.info(box)["exists"], "the box to close")

                    self.probe.post(keypad.hwnd, WM_COMMAND, MAINCMD_ABOUT)
                    about = keypad.about_box()
                    self.assertEqual(self.probe.info(about)["title"], words["about"][build])
                    self.assertAllIn(words["about_texts"][build], self.texts_of(about), "About")
                    self.assertTextsFit(about)
                    self.probe.post(about, WM_COMMAND, IDOK)
                    wait_until(lambda: not self.probe.info(about)["exists"], "About to close")
                    self.assertEndsCleanly(keypad.close())

    def assertTextsFit(self, box):
        """Each line of About as wide as its text needs, clear of the buttons, and
        the box inside the work area."""
        children = [self.probe.info(child) for child in self.probe.children(box)]
        buttons = [c for c in children if c.get("class", "").lower() == "button"]
        lines = [(c, self.probe.text(child)) for c, child in
                 zip(children, self.probe.children(box))
                 if c.get("class", "").lower() == "static" and self.probe.text(child)]
        left_of_buttons = min(b["left"] for b in buttons)
        for info, text in lines:
            self.assertLessEqual(info["right"], left_of_buttons, f"{text!r} runs under the buttons")
        frame = self.probe.info(box)
        left, top, right, bottom = self.probe.work_area(box)
        self.assertTrue(left <= frame["left"] and frame["right"] <= right and
                        top <= frame["top"] and frame["bottom"] <= bottom,
                        f"About {frame} outside the work area {(left, top, right, bottom)}")


if __name__ == "__main__":
    unittest.main()
