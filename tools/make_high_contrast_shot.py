#!/usr/bin/env python3
"""Makes docs/keypad-high-contrast.png: the keypad as Windows' high contrast
draws it, on a private Xvfb. Wine cannot turn high contrast on, so the picture
comes from the test-only build of the keypad with it standing on
(tests/e2e/high_contrast_keypad.cpp, Windows' "High Contrast Black" colours).

Usage: tools/make_high_contrast_shot.py BUILD_DIR [OUT.png] [plain|full]
(it starts tools/with-xvfb.sh itself; needs xdotool and ImageMagick's import)
"""

import sys
from pathlib import Path

import private_display

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
BORDER = 10


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else SOURCE / "build").resolve()
    out = Path(sys.argv[2] if len(sys.argv) > 2 else
               SOURCE / "docs" / "keypad-high-contrast.png").resolve()
    variant = sys.argv[3] if len(sys.argv) > 3 else "plain"
    harness = private_display.enter(__file__, build, out, variant)
    with private_display.session(harness) as (probe, work, on_end):
        keypad = harness.Keypad(probe, variant, work, on_end,
                                executable=f"e2e_high_contrast_{variant}.exe")
        if variant == "full":
            keypad.restore()
        harness.move_pointer(*harness.POINTER_AWAY)
        # Nothing moves in high contrast: two grabs a little apart are the same picture.
        harness.wait_until(lambda: keypad.screenshot().data == keypad.screenshot().data,
                           "a still keypad")
        info = keypad.info()
        harness.save_png(info["left"] - BORDER, info["top"] - BORDER, info["right"] + BORDER,
                         info["bottom"] + BORDER, out)
        print(f"the keypad in high contrast in {out}")


if __name__ == "__main__":
    main()
