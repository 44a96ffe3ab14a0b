#!/usr/bin/env python3
"""Makes docs/settings-box.png: the plain build on a private Xvfb with its
Settings box open beside it, scanning, the highlight on the Size row.

Usage: tools/make_settings_shot.py BUILD_DIR [OUT.png]
(it starts tools/with-xvfb.sh itself; needs xdotool and ImageMagick's import)
"""

import sys
from pathlib import Path

import private_display

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
BORDER = 10
SCAN_STEP_2_S, SCAN_WITH_A_SWITCH, SETTINGS = 0x0240, 0x0070, 0x0500


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else SOURCE / "build").resolve()
    out = Path(sys.argv[2] if len(sys.argv) > 2 else SOURCE / "docs" / "settings-box.png").resolve()
    harness = private_display.enter(__file__, build, out)
    with private_display.session(harness) as (probe, work, on_end):
        keypad = harness.Keypad(probe, "plain", work, on_end)
        harness.move_pointer(*harness.POINTER_AWAY)
        for command in (SCAN_STEP_2_S, SCAN_WITH_A_SWITCH):
            probe.send(keypad.hwnd, harness.WM_SYSCOMMAND, command)
        probe.post(keypad.hwnd, harness.WM_SYSCOMMAND, SETTINGS)
        box = keypad.settings_box()
        harness.HighlightWatch(keypad, on_end, box=True).wait_for(
            {"Automatic size", "Size 1x", "Size 2x", "Size 3x"}, "the Size row")
        pad, shown = keypad.info(), probe.info(box)
        left = min(pad["left"], shown["left"]) - BORDER
        top = min(pad["top"], shown["top"]) - BORDER
        right = max(pad["right"], shown["right"]) + BORDER
        bottom = max(pad["bottom"], shown["bottom"]) + BORDER
        harness.save_png(left, top, right, bottom, out)
        print(f"the Settings box in {out}")


if __name__ == "__main__":
    main()
