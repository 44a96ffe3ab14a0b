#!/usr/bin/env python3
"""Pictures of the Settings box and About in German and in French, at sizes 1x
and 2x, to look at for texts cut short: OUT_DIR/{box}-{language}-{size}.png.

Usage: tools/make_language_shots.py BUILD_DIR OUT_DIR [full|plain]
(it starts tools/with-xvfb.sh itself; needs xdotool and ImageMagick's import)
"""

import sys
from pathlib import Path

import private_display

SOURCE = Path(__file__).resolve().parent.parent
BORDER = 10
SIZES = {"1x": 0x0020, "2x": 0x0030}
LANGUAGES = {"de": "de_DE.UTF-8", "fr": "fr_FR.UTF-8"}
TITLES = {"de": "Einstellungen", "fr": "Paramètres"}
SETTINGS = 0x0500


def main():
    build = Path(sys.argv[1]).resolve()
    out = Path(sys.argv[2]).resolve()
    variant = sys.argv[3] if len(sys.argv) > 3 else "plain"
    harness = private_display.enter(__file__, build, out, variant)
    out.mkdir(parents=True, exist_ok=True)
    for language, locale in LANGUAGES.items():
        for size, command in SIZES.items():
            with private_display.session(harness) as (probe, work, on_end):
                keypad = harness.Keypad(probe, variant, work, on_end, language=locale)
                if variant == "full":
                    keypad.restore()
                harness.move_pointer(*harness.POINTER_AWAY)
                probe.send(keypad.hwnd, harness.WM_SYSCOMMAND, command)
                probe.post(keypad.hwnd, harness.WM_SYSCOMMAND, SETTINGS)
                box = keypad.settings_box(title=TITLES[language])
                shot(harness, probe, box, out / f"settings-{language}-{size}.png")
                probe.post(box, harness.WM_COMMAND, 2)
                harness.wait_until(lambda: not probe.info(box)["exists"], "the box to close")
                probe.post(keypad.hwnd, harness.WM_COMMAND, harness.MAINCMD_ABOUT)
                about = keypad.about_box()
                shot(harness, probe, about, out / f"about-{language}-{size}.png")
                probe.post(about, harness.WM_COMMAND, harness.IDOK)
                harness.wait_until(lambda: not probe.info(about)["exists"], "About to close")
                keypad.close().wait_for_exit()


def shot(harness, probe, window, path):
    info = probe.info(window)
    # A box shows before all of it is drawn: taken once two looks agree, or
    # after a few seconds where something in it moves (the full build's frame).
    size = (info["left"], info["top"], info["right"] - info["left"], info["bottom"] - info["top"])
    looks = [harness.screenshot(*size).data]

    def settled():
        looks.append(harness.screenshot(*size).data)
        return looks[-1] == looks[-2]

    try:
        harness.wait_until(settled, "the box drawn", timeout=3, interval=0.2)
    except AssertionError:
        pass
    harness.save_png(info["left"] - BORDER, info["top"] - BORDER, info["right"] + BORDER,
                     info["bottom"] + BORDER, path)
    print(f"{path.name}: {info['right'] - info['left']} x {info['bottom'] - info['top']}")


if __name__ == "__main__":
    main()
