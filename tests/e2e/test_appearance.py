"""What the keypad shows on the screen, read back pixel by pixel."""

import unittest

from harness import (BAND_EDGE_INK, BAND_HEIGHT, BASE_COLOR, BOTTOM_BAND_TOP, IDLE_INK,
                     KEY_COUNT, KEY_SIZE, KEYPAD_HEIGHT, KEYPAD_WIDTH, SPARK_COLOR,
                     KeypadTestCase, key_at, key_origin, move_pointer, press_button, read_bmp,
                     release_button, wait_until)

# Glyph bitmap of each key, in key index order.
GLYPH_IDS = [154, 144, 148, 151, 140, 137, 134, 133, 141, 138, 135, 163, 142, 139, 136, 147,
             159, 158, 150, 156, 149, 161, 164, 132, 146, 145, 143, 162]
# Colour group of each key, in key index order, and the dark shade of each group.
KEY_GROUPS = [0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 1, 4, 4, 1, 1, 2, 2, 2, 1]
DARK_SHADES = [(107, 56, 65), (121, 115, 49), (63, 79, 57), (72, 72, 72), (63, 94, 107)]
# The rounded corners of the window region lie within this distance of the edges.
CORNER = 8
# Frames looked at to tell that something stays away; the keypad draws one every 30 ms.
SAMPLED_FRAMES = 8


def in_corner(x, y):
    return (x < CORNER or x >= KEYPAD_WIDTH - CORNER) and (y < CORNER or y >= KEYPAD_HEIGHT - CORNER)


def band_row(y):
    """The row of the band mask shown at row y of the keypad, or None outside the bands."""
    if y < BAND_HEIGHT:
        return y
    if BOTTOM_BAND_TOP <= y < BOTTOM_BAND_TOP + BAND_HEIGHT:
        return y - BOTTOM_BAND_TOP
    return None


SHAPE = [(x, y) for y in range(KEYPAD_HEIGHT) for x in range(KEYPAD_WIDTH) if not in_corner(x, y)]
# The bare body between the bands: neither key nor band ornament.
BODY = [(x, y) for x, y in SHAPE if band_row(y) is None and key_at(x, y) is None]
BANDS = [(x, y) for x, y in SHAPE if band_row(y) is not None]


def is_noise(pixel):
    """The skin noise: greys from black to (63, 63, 63)."""
    return pixel[0] == pixel[1] == pixel[2] <= 63


class PlainKeypadTest(KeypadTestCase):
    """The plain build draws its skin, bands and keys once and never changes a pixel."""

    def setUp(self):
        super().setUp()
        self.skin = read_bmp("skin_plain.bmp")
        self.band_mask = read_bmp("band_mask.bmp")
        self.glyphs = [read_bmp("glyph_145_plain.bmp" if glyph == 145 else f"glyph_{glyph}.bmp")
                       for glyph in GLYPH_IDS]

    def expected_color(self, x, y):
        """The one colour a pixel may have, or None for a key pixel off its glyph, which
        shows the skin or the outline figure."""
        index = key_at(x, y)
        if index is not None:
            left, top = key_origin(index)
            if self.glyphs[index].pixel(x - left, y - top) == (0, 0, 0):
                return BASE_COLOR
            return None
        row = band_row(y)
        if row is not None and self.band_mask.pixel(x, row) == (0, 0, 0):
            return BASE_COLOR
        return self.skin.pixel(x, y)

    def mismatches(self, shot):
        wrong = []
        for x, y in SHAPE:
            expected = self.expected_color(x, y)
            actual = shot.pixel(x, y)
            if expected is None:
                if actual not in (BASE_COLOR, self.skin.pixel(x, y)):
                    wrong.append((x, y, actual, "skin or BaseColor"))
            elif actual != expected:
                wrong.append((x, y, actual, expected))
        return wrong

    def test_skin_bands_and_idle_keys_in_base_color(self):
        keypad = self.start_keypad("plain")
        shot = wait_until(lambda: (lambda s: s if not self.mismatches(s) else None)(keypad.screenshot()),
                          lambda: f"the plain keypad as drawn; wrong pixels (x, y, seen, "
                                  f"expected): {self.mismatches(keypad.screenshot())[:8]}")
        # Every key has its outline figure as well as its glyph.
        for index in range(KEY_COUNT):
            left, top = key_origin(index)
            figure = [(x, y) for x in range(left, left + KEY_SIZE) for y in range(top, top + KEY_SIZE)
                      if self.glyphs[index].pixel(x - left, y - top) != (0, 0, 0)
                      and shot.pixel(x, y) == BASE_COLOR != self.skin.pixel(x, y)]
            self.assertGreater(len(figure), 20, f"key {index} shows no outline figure")

    def test_hovering_and_clicking_change_no_pixel(self):
        keypad = self.start_keypad("plain")
        first = wait_until(lambda: (lambda s: s if not self.mismatches(s) else None)(keypad.screenshot()),
                           "the plain keypad as drawn")
        moves = [("body", keypad.body_point())] + \
            [(name, keypad.key_center(name)) for name in ("5", "add", "up", "about")]
        for name, point in moves:
            with self.subTest(pointer_over=name):
                move_pointer(*point)
                self.assertStill(keypad, first)
        with self.subTest(pressed="9"):
            press_button(*keypad.key_center("9"))
            self.assertStill(keypad, first)
            release_button(*keypad.key_center("9"))
            self.assertStill(keypad, first)

    def assertStill(self, keypad, first):
        for _ in range(SAMPLED_FRAMES):
            shot = keypad.screenshot()
            changed = [(x, y) for x, y in shot.points() if shot.pixel(x, y) != first.pixel(x, y)]
            self.assertEqual(changed[:8], [], f"{len(changed)} pixels changed")


class FullKeypadTest(KeypadTestCase):
    """The full build's effects follow the pointer: away, over the body, over a key."""

    def start_restored(self):
        keypad = self.start_keypad("full")
        keypad.restore()
        return keypad

    @staticmethod
    def sparkles(shot):
        return shot.count(SPARK_COLOR, SHAPE)

    @staticmethod
    def band_highlights(shot):
        return shot.count(BAND_EDGE_INK, BANDS)

    def frames(self, keypad):
        return [keypad.screenshot() for _ in range(SAMPLED_FRAMES)]

    def test_effects_follow_the_pointer(self):
        keypad = self.start_restored()

        with self.subTest(pointer="away"):
            # Mode 1 from the start: neither sparkles nor band highlights.
            for shot in self.frames(keypad):
                self.assertEqual((self.sparkles(shot), self.band_highlights(shot)), (0, 0))

        with self.subTest(pointer="over the body"):
            move_pointer(*keypad.body_point())
            wait_until(lambda: self.band_highlights(keypad.screenshot()), "band highlights")
            wait_until(lambda: self.sparkles(keypad.screenshot()), "sparkles")

        with self.subTest(pointer="over a key"):
            move_pointer(*keypad.key_center("5"))
            wait_until(lambda: not self.band_highlights(keypad.screenshot()),
                       "the band highlights gone")
            for shot in self.frames(keypad):
                self.assertEqual(self.band_highlights(shot), 0)
                self.assertGreater(self.sparkles(shot), 0)

        with self.subTest(pointer="from the key straight away"):
            # No hit test sees the pointer leave; the clock's pointer test, every 480 ms, does.
            move_pointer(1000, 800)
            wait_until(lambda: not self.sparkles(keypad.screenshot()), "the sparkles gone")
            for shot in self.frames(keypad):
                self.assertEqual((self.sparkles(shot), self.band_highlights(shot)), (0, 0))

    def test_key_faces_show_glyph_and_figure_in_the_colours_of_the_pointer_mode(self):
        glyphs = [read_bmp(f"glyph_{glyph}.bmp") for glyph in GLYPH_IDS]
        keypad = self.start_restored()

        def face_is(shot, index, glyph_color):
            """The glyph's pixels all in glyph_color, and the outline figure in IdleInk."""
            left, top = key_origin(index)
            ink = pen = 0
            for y in range(KEY_SIZE):
                for x in range(KEY_SIZE):
                    pixel = shot.pixel(left + x, top + y)
                    if glyphs[index].pixel(x, y) == (0, 0, 0):
                        if pixel != glyph_color:
                            return False
                        ink += 1
                    else:
                        pen += pixel == IDLE_INK
            return ink > 0 and pen > 10

        def every_key_seen(glyph_color):
            # Each key is judged on its own, in whichever frame shows it whole.
            seen = set()

            def check():
                shot = keypad.screenshot()
                seen.update(i for i in range(KEY_COUNT) if face_is(shot, i, glyph_color(i)))
                return len(seen) == KEY_COUNT
            return check, seen

        for pointer, glyph_color in (("away", lambda i: BASE_COLOR),
                                     ("over the body", lambda i: DARK_SHADES[KEY_GROUPS[i]])):
            with self.subTest(pointer=pointer):
                if pointer != "away":
                    move_pointer(*keypad.body_point())
                check, seen = every_key_seen(glyph_color)
                wait_until(check, lambda: f"every key face with the pointer {pointer}; "
                                          f"keys never seen right: "
                                          f"{sorted(set(range(KEY_COUNT)) - seen)}")

    def test_the_skin_gathers_dark_noise(self):
        skin = read_bmp("skin_full.bmp")
        keypad = self.start_restored()

        def noisy_share(shot):
            changed = [(x, y) for x, y in BODY if shot.pixel(x, y) != skin.pixel(x, y)]
            not_noise = [(x, y, shot.pixel(x, y)) for x, y in changed if not is_noise(shot.pixel(x, y))]
            self.assertEqual(not_noise[:5], [], "body pixels that are neither skin nor noise")
            return len(changed) / len(BODY)

        # 8000 grey pixels every 120 ms over 350 x 245: most of the body is noise in seconds.
        wait_until(lambda: noisy_share(keypad.screenshot()) > 0.5, "the noise to cover the body")


if __name__ == "__main__":
    unittest.main()
