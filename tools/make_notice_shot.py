#!/usr/bin/env python3
"""Makes docs/notice.png: the plain build, not run as administrator, with its
notice beside it after a click meant for a program that is, on a private Xvfb.

Usage: tools/make_notice_shot.py BUILD_DIR [OUT.png] [1x|2x|high-contrast] [LOCALE]
(LOCALE, de_DE.UTF-8 for one, gives the notice in that language)
(it starts tools/with-xvfb.sh itself; needs xdotool and ImageMagick's import)
"""

import sys
from pathlib import Path

import private_display

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
BORDER = 10
SIZE_2X = 0x0030


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else SOURCE / "build").resolve()
    out = Path(sys.argv[2] if len(sys.argv) > 2 else SOURCE / "docs" / "notice.png").resolve()
    look = sys.argv[3] if len(sys.argv) > 3 else "1x"
    language = sys.argv[4] if len(sys.argv) > 4 else None
    harness = private_display.enter(__file__, build, out, look, *([language] if language else []))
    with private_display.session(harness) as (probe, work, on_end):
        recorder = harness.Recorder(probe, "Task Manager", (560, 420, 420, 260), work, on_end)
        recorder.activate()
        executable = "e2e_high_contrast_plain.exe" if look == "high-contrast" else None
        keypad = harness.Keypad(probe, "plain", work, on_end, executable=executable,
                                limited=True, language=language)
        if look == "2x":
            probe.send(keypad.hwnd, harness.WM_SYSCOMMAND, SIZE_2X)
        recorder.activate()
        keypad.click_key("7")
        notice = harness.wait_until(lambda: probe.find("OrvixNoticeClass"), "the notice")
        harness.move_pointer(*harness.POINTER_AWAY)
        pad, shown = keypad.info(), probe.info(notice)
        harness.wait_until(lambda: keypad.screenshot().data == keypad.screenshot().data,
                           "a still keypad")
        harness.save_png(min(pad["left"], shown["left"]) - BORDER,
                         min(pad["top"], shown["top"]) - BORDER,
                         max(pad["right"], shown["right"]) + BORDER,
                         max(pad["bottom"], shown["bottom"]) + BORDER, out)
        print(f"the notice in {out}")


if __name__ == "__main__":
    main()
