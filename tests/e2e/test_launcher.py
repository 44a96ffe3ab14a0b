"""make run's launcher, tools/run-keypad.sh."""

import os
import shutil
import signal
import subprocess
import unittest
from pathlib import Path

from harness import (BASE_COLOR, BUILD_DIR, IDLE_INK, KEYPAD_HEIGHT, KEYPAD_WIDTH, SOURCE_DIR,
                     TIMEOUT, TITLES, WM_CLOSE, Image, KeypadTestCase, read_bmp, wait_until)

LAUNCHER = SOURCE_DIR / "tools" / "run-keypad.sh"


def read_png_pixels(path):
    """(width, height, raw RGB bytes) of a PNG, through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                          text=True, check=True).stdout.split()
    raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    return int(size[0]), int(size[1]), raw


class LauncherTest(KeypadTestCase):

    def launch(self, *args, **env):
        """Starts the launcher; its output goes to files, which no program it leaves
        behind can hold open."""
        environment = dict(os.environ, **env)
        for name, value in env.items():
            if value is None:
                environment.pop(name)
        self.launches = getattr(self, "launches", 0) + 1
        out = self.output_dir / f"launcher.{self.launches}.out"
        err = self.output_dir / f"launcher.{self.launches}.err"
        with open(out, "w") as out_file, open(err, "w") as err_file:
            # A group of its own: without a display the launcher starts an Xvfb and more.
            process = subprocess.Popen([str(LAUNCHER), *map(str, args)], env=environment,
                                       stdin=subprocess.DEVNULL, stdout=out_file, stderr=err_file,
                                       start_new_session=True)
        process.out, process.err = out, err
        self._on_cleanup(lambda: self.end_launcher(process))
        return process

    @staticmethod
    def end_launcher(process):
        if process.poll() is None:
            # TERM first, so that with-xvfb.sh ends its Xvfb; the group is this launcher's.
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
        process.wait()

    def finish(self, process, timeout):
        """Waits for the launcher to end; returns its exit code, output and errors."""
        try:
            status = process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the launcher did not end within {timeout} s") from None
        return status, process.out.read_text(), process.err.read_text()

    def test_on_a_display_the_keypad_runs_until_it_is_closed(self):
        for variant in ("full", "plain"):
            with self.case(variant=variant):
                wait_until(lambda: self.probe.find("OrvaneClass") == 0, "no keypad running")
                launcher = self.launch(BUILD_DIR, variant)
                keypad = wait_until(lambda: self.probe.find("OrvaneClass"), "the keypad window")
                self.assertEqual(self.probe.info(keypad)["title"], TITLES[variant])
                self.assertIsNone(launcher.poll())
                # The launcher ends with the keypad, with its exit code.
                self.probe.post(keypad, WM_CLOSE)
                self.assertEqual(self.finish(launcher, TIMEOUT)[0], 0)

    def test_without_a_display_it_leaves_a_screenshot_of_the_keypad(self):
        # A private Xvfb brings a Wine of its own: give it a copy of the booted prefix
        # every lane starts from, so that its end does not end the Wine these tests run
        # in. Not of this lane's: its registry on disk lags behind its wineserver's,
        # and may still hold what an earlier entry here set and took back (a DPI).
        prefix = Path(self.work_dir.name) / "launcher-prefix"
        shutil.copytree(BUILD_DIR / "wineprefix", prefix, symlinks=True)
        # with-xvfb.sh ends the copy's wineserver; should the launcher not get that far,
        # this does (cleanups run last in, first out: after the launcher is ended).
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=str(prefix)),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        # The colour of the bands tells the builds apart: the full build, restored and
        # running with the pointer away, draws them in IdleInk, the plain one in BaseColor.
        mask = read_bmp("band_mask.bmp")  # the top band: mask rows are keypad rows
        for variant, band_color in (("full", IDLE_INK), ("plain", BASE_COLOR)):
            with self.case(variant=variant):
                shot = self.output_dir / f"{variant}.png"
                launcher = self.launch(BUILD_DIR, variant, DISPLAY=None,
                                       ORVIX_WINEPREFIX=str(prefix), ORVIX_SCREENSHOT=str(shot),
                                       ORVIX_RUN_SECONDS="1")
                status, out, err = self.finish(launcher, 120)
                self.assertEqual(status, 0, err)
                self.assertIn(str(shot), out)
                width, height, raw = read_png_pixels(shot)
                self.assertEqual((width, height), (KEYPAD_WIDTH, KEYPAD_HEIGHT))
                image = Image(width, height, raw)
                ornament = [(x, y) for x, y in mask.points() if mask.pixel(x, y) == (0, 0, 0)]
                self.assertEqual(image.count(band_color, ornament), len(ornament))

    def test_a_missing_build_or_unknown_variant_is_refused(self):
        cases = [
            ((Path(self.work_dir.name) / "no-build",), 1, "make build"),
            ((BUILD_DIR, "fancy"), 2, "unknown variant"),
        ]
        for args, status, message in cases:
            with self.case(args=args):
                code, _, err = self.finish(self.launch(*args), 30)
                self.assertEqual(code, status)
                self.assertIn(message, err)
                self.assertEqual(self.probe.find("OrvaneClass"), 0)


if __name__ == "__main__":
    unittest.main()
