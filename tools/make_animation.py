#!/usr/bin/env python3
"""Makes docs/keypad.gif: the full build running on a private Xvfb, grabbed
every 60 ms while the pointer goes from away to the body, onto the 5 key and
clicks it. Each grabbed frame is checked as the frame test checks it, and a
torn one stops the script.

Usage: tools/make_animation.py BUILD_DIR [OUT.gif]
(it starts tools/with-xvfb.sh itself; needs xdotool and ImageMagick's convert)
"""

import subprocess
import sys
import tempfile
import time
from pathlib import Path

import private_display

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent
FRAME_SECONDS = 0.060
BORDER = 10


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else SOURCE / "build").resolve()
    out = Path(sys.argv[2] if len(sys.argv) > 2 else SOURCE / "docs" / "keypad.gif").resolve()
    harness = private_display.enter(__file__, build, out)
    from test_frames import FrameGrabber, SquareJudge
    work = tempfile.TemporaryDirectory(prefix="orvix-gif-")
    probe = harness.Probe(work.name)
    keypad = None
    try:
        keypad = harness.Keypad(probe, "full", work.name, lambda action: None)
        keypad.restore()
        harness.move_pointer(*harness.POINTER_AWAY)
        info = keypad.info()
        left, top = info["client_x"] - BORDER, info["client_y"] - BORDER
        width, height = harness.KEYPAD_WIDTH + 2 * BORDER, harness.KEYPAD_HEIGHT + 2 * BORDER
        grabber = FrameGrabber(left, top, width, height)
        judge = SquareJudge("full", grabber.stride, origin=(BORDER, BORDER))
        time.sleep(3)  # the noise covers the skin first, as it soon does for a user

        body, key = keypad.body_point(), keypad.key_center("5")
        # (seconds from the start, what the pointer does)
        script = [(0.0, ("mousemove", *body)), (1.5, ("mousemove", *key)),
                  (2.7, ("mousedown", "1")), (3.2, ("mouseup", "1")), (4.2, None)]
        frames = []
        start = time.monotonic()
        for at, action in script:
            while time.monotonic() - start < at:
                frames.append(grabber.grab())
                time.sleep(max(0.0, start + len(frames) * FRAME_SECONDS - time.monotonic()))
            if action:
                harness.xdotool(*action)
        grabber.close()

        torn = [number for number, frame in enumerate(frames) if judge.torn_squares(frame)]
        if torn:
            sys.exit(f"torn frames {torn}: the keypad shows unfinished key faces")
        paths = []
        for number, frame in enumerate(frames):
            path = Path(work.name) / f"frame{number:03}.ppm"
            pixels = bytearray()
            for y in range(height):
                row = frame[y * grabber.stride:y * grabber.stride + 4 * width]
                for x in range(width):
                    b, g, r = row[4 * x:4 * x + 3]
                    pixels += bytes((r, g, b))
            path.write_bytes(b"P6 %d %d 255\n" % (width, height) + pixels)
            paths.append(str(path))
        subprocess.run(["convert", "-delay", str(round(FRAME_SECONDS * 100)), "-loop", "0",
                        *paths, "-layers", "Optimize", str(out)], check=True)
        print(f"{len(frames)} finished frames in {out}")
    finally:
        if keypad:
            keypad.process.end()
        probe.close()
        work.cleanup()


if __name__ == "__main__":
    main()
