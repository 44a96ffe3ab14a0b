"""The lanes in which the tests run side by side (tools/with-xvfb.sh): each its
own X display and Wine prefix with its own wineserver, so that a window, a
pointer move or a registry value of one lane is seen in no other, and the
Wine runner of the GoogleTest cases (cmake/wine-run.sh) enters the lane that
ctest lends it."""

import os
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from harness import BIN_DIR, BUILD_DIR, SOURCE_DIR, wait_until, windows_path

WITH_LANES = SOURCE_DIR / "tools" / "with-xvfb.sh"
IN_LANE = SOURCE_DIR / "tools" / "in-lane.sh"
WINE_RUN = SOURCE_DIR / "cmake" / "wine-run.sh"
KEY = r"HKCU\Software\Velicor\LaneCheck"
TITLE = "Lane check"
ADDR_NO_RANDOMIZE = 0x0040000


def lane_environment(lane):
    folder = Path(os.environ["ORVIX_LANES"]) / str(lane)
    return dict(os.environ, DISPLAY=(folder / "display").read_text().strip(),
                WINEPREFIX=str(folder / "prefix"), WINEDEBUG="-all,err+all")


def run(env, *command):
    return subprocess.run([str(part) for part in command], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, errors="replace", timeout=60)


def in_lent_lane(lane, *command):
    """A command through the Wine runner, as ctest runs a case it lent this lane."""
    return run(lent_lane_environment(lane), WINE_RUN, *command)


def lent_lane_environment(lane):
    return dict(os.environ, CTEST_RESOURCE_GROUP_COUNT="1", CTEST_RESOURCE_GROUP_0="lanes",
                CTEST_RESOURCE_GROUP_0_LANES=f"id:{lane},slots:1")


def check_two_lanes():
    """Runs inside with-xvfb.sh -n 2; an assertion that fails ends it with a traceback."""
    first, second = lane_environment(0), lane_environment(1)
    assert first["DISPLAY"] != second["DISPLAY"], f"one display, {first['DISPLAY']}"
    assert first["WINEPREFIX"] != second["WINEPREFIX"], "one prefix"

    # Started with the kernel's address randomization on, the lanes and all in
    # them run with it off: Debian's Wine would find its fixed addresses taken
    # at random (tools/fixed-addresses.sh).
    desktop = (Path(os.environ["ORVIX_LANES"]) / "1" / "desktop.pid").read_text().strip()
    for name, pid in (("the command", os.getpid()), ("lane 1's Wine desktop", desktop)):
        personality = int(Path(f"/proc/{pid}/personality").read_text(), 16)
        assert personality & ADDR_NO_RANDOMIZE, f"{name} runs at random addresses ({personality:x})"

    # The first window of a lane finds Wine's desktop there already: a desktop
    # that its program started would hold the program's output open, and ctest
    # would wait on it long after the case had passed.
    with tempfile.TemporaryDirectory(prefix="orvix-lanes-") as folder:
        recorder = subprocess.Popen([str(WINE_RUN), str(BIN_DIR / "e2e_key_recorder.exe"), TITLE,
                                     windows_path(Path(folder) / "keys"), "100", "100", "300",
                                     "200"], env=lent_lane_environment(1), stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            window = wait_until(lambda: windows_named(second, TITLE), "the first window in lane 1")[0]
            # Marked as a window manager marks it (tools/wm-state.py): Wine waits for
            # that at each hide, 2 s when nobody sets it.
            wait_until(lambda: "Normal" in wm_state(second, window), "WM_STATE Normal",
                       timeout=5)
        finally:
            # The runner ends the program it runs as it ends.
            os.kill(recorder.pid, signal.SIGTERM)
        try:
            recorder.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            raise AssertionError("the recorder's output stayed open after it ended:"
                                 " a Wine program that it started holds it") from None

    added = in_lent_lane(0, "reg", "add", KEY, "/v", "Lane", "/d", "0", "/f")
    assert added.returncode == 0, f"reg add in lane 0: {added.stderr}"
    assert in_lent_lane(0, "reg", "query", KEY).returncode == 0, "lane 0 lost its value"
    assert in_lent_lane(1, "reg", "query", KEY).returncode != 0, "lane 1 sees lane 0's value"

    with tempfile.TemporaryDirectory(prefix="orvix-lanes-") as folder:
        recorder = subprocess.Popen(["wine", str(BIN_DIR / "e2e_key_recorder.exe"), TITLE,
                                     windows_path(Path(folder) / "keys"), "100", "100", "300",
                                     "200"], env=first, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: windows_named(first, TITLE), "the window in lane 0")
            assert windows_named(second, TITLE) == [], "lane 1 shows lane 0's window"
        finally:
            os.kill(recorder.pid, signal.SIGKILL)
            recorder.wait()

    run(first, "xdotool", "mousemove", 11, 22)
    wait_until(lambda: pointer(first) == "x:11 y:22", "lane 0's pointer at (11, 22)")
    assert pointer(second) != "x:11 y:22", "lane 1's pointer followed lane 0's"

    # Any command runs in the lane ctest lends it; a key or button it leaves
    # held down fails it and is let go, so that it types nothing into the next.
    entered = run(lent_lane_environment(1), IN_LANE, BUILD_DIR, "sh", "-c",
                  'echo "$DISPLAY $ORVIX_WINEPREFIX"')
    assert entered.returncode == 0, entered.stderr
    assert entered.stdout.split() == [second["DISPLAY"], second["WINEPREFIX"]], entered.stdout
    held = run(lent_lane_environment(1), IN_LANE, BUILD_DIR, "xdotool", "keydown", "space",
               "mousedown", "1")
    assert held.returncode == 1, f"a key left held down passed: {held.stderr}"
    assert "key space" in held.stderr and "button 1" in held.stderr, held.stderr
    left = run(second, sys.executable, SOURCE_DIR / "tools" / "lane-input.py")
    assert left.stdout == "", f"still held: {left.stdout}"

    # A lane whose desktop keeper has gone is refused, not run in.
    os.kill(int((Path(os.environ["ORVIX_LANES"]) / "1" / "keeper.pid").read_text()), signal.SIGKILL)
    refused = run(lent_lane_environment(1), IN_LANE, BUILD_DIR, "true")
    assert refused.returncode == 1 and "its keeper" in refused.stderr, refused.stderr


def windows_named(env, title):
    return run(env, "xdotool", "search", "--name", f"^{title}$").stdout.split()


def wm_state(env, window):
    return run(env, "xprop", "-id", window, "WM_STATE").stdout


def pointer(env):
    return " ".join(run(env, "xdotool", "getmouselocation").stdout.split()[:2])


class LaneTest(unittest.TestCase):

    def test_two_lanes_share_no_display_window_pointer_or_registry(self):
        # Address randomization on again, as for a command started outside make test.
        at_random = ["setarch", os.uname().machine]
        result = subprocess.run([*at_random, str(WITH_LANES), "-n", "2", str(BUILD_DIR),
                                 sys.executable, __file__, "inside"], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    if sys.argv[1:] == ["inside"]:
        check_two_lanes()
    else:
        unittest.main()
