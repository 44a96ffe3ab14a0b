"""What the harness keeps of a run for a failure to be read afterwards: each
entry's folder under build/test-output, and a screenshot of the screen as a
test or a row of a table failed, while its windows were still open."""

import os
import shutil
import struct
import subprocess
import unittest
from unittest import mock

import harness
from harness import (BIN_DIR, BUILD_DIR, KeypadTestCase, Probe, WineProcess, hold_display,
                     output_folder, wine_environment)

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"


def png_size(path):
    blob = path.read_bytes()
    assert blob[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    return struct.unpack(">II", blob[16:24])


def subject_class():
    """A suite that runs inside the tests below, with no Wine of its own: only
    what the harness adds around a test is exercised. Made here, so that the
    loader of this module does not run it as a suite of its own."""

    class Subject(KeypadTestCase):
        @classmethod
        def setUpClass(cls):
            pass

        @classmethod
        def tearDownClass(cls):
            pass

        def setUp(self):
            pass

        def test_passes(self):
            pass

        def test_fails(self):
            self.fail("planted")

        def test_is_skipped(self):
            self.skipTest("planted")

        def test_raises(self):
            raise RuntimeError("planted")

        def test_one_row_fails(self):
            for build in ("full", "plain"):
                with self.case(build=build):
                    self.assertEqual(build, "full")

    return Subject


def leaving_class(leave):
    """A suite with the harness's own set-up and end, whose one test leaves
    behind what leave(test) leaves."""

    class Leaving(KeypadTestCase):
        def test_leaves(self):
            leave(self)

    return Leaving


def wine(*args):
    return subprocess.run(["wine", *args], env=wine_environment(), capture_output=True, timeout=60)


class HarnessTest(unittest.TestCase):

    def setUp(self):
        hold_display()

    def test_an_entrys_folder_is_emptied_as_it_starts_and_then_kept(self):
        with mock.patch.dict(os.environ, ORVIX_TEST_ENTRY="e2e.harness.folder"):
            first = output_folder("Some")
            self.assertEqual(first, BUILD_DIR / "test-output" / "e2e.harness.folder" / "Some")
            (first / "left.keys").write_text("a key log of the run before")
            again = output_folder("Some")
            self.assertEqual(again, first)
            self.assertEqual(list(again.iterdir()), [])
        for bad in ("..", ".", "a/b", "../../x", ""):
            with self.subTest(entry=bad), mock.patch.dict(os.environ, ORVIX_TEST_ENTRY=bad):
                if bad:
                    with self.assertRaises(ValueError):
                        output_folder("Some")
                else:
                    # Unset or empty, as when a suite is run by hand.
                    folder = output_folder("Some")
                    self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
                    self.assertEqual(folder.parent.name, "by-hand")

    def test_a_failure_leaves_a_screenshot_and_a_pass_or_skip_none(self):
        with mock.patch.dict(os.environ, ORVIX_TEST_ENTRY="e2e.harness.shots"):
            Subject = subject_class()
            Subject.output_dir = output_folder("Subject")
        result = unittest.TestResult()
        unittest.defaultTestLoader.loadTestsFromTestCase(Subject).run(result)
        self.assertEqual(len(result.failures), 2, result.failures)  # test_fails, one row
        self.assertEqual(len(result.errors), 1, result.errors)      # test_raises
        self.assertEqual(len(result.skipped), 1)
        shots = sorted(path.name for path in Subject.output_dir.glob("*.png"))
        self.assertEqual(shots, ["test_fails.failed.0.png", "test_one_row_fails.build=plain.0.png",
                                 "test_raises.failed.0.png"])
        for name in shots:
            self.assertEqual(png_size(Subject.output_dir / name), (1280, 1024), name)

    def test_a_screenshot_that_cannot_be_taken_fails_nothing(self):
        with mock.patch.dict(os.environ, ORVIX_TEST_ENTRY="e2e.harness.noshot"):
            Subject = subject_class()
            Subject.output_dir = output_folder("Subject")
        with mock.patch.object(harness.subprocess, "run", side_effect=OSError("no import")):
            Subject("test_passes").keep_screen()
        self.assertEqual(list(Subject.output_dir.iterdir()), [])

    def test_a_suite_that_leaves_its_lane_otherwise_fails_saying_what_it_left(self):
        """The next entry in a lane finds what a suite left there, so the suite's end
        checks it (tools/in-lane.sh lends the lanes entry after entry)."""
        def nothing(test):
            pass

        def a_dpi(test):
            self.addCleanup(wine, "reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f")
            added = wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD",
                         "/d", "144", "/f")
            test.assertEqual(added.returncode, 0, added.stderr)

        def a_program(test):
            recorder = WineProcess(BIN_DIR / "e2e_key_recorder.exe", "Left behind",
                                   harness.windows_path(test.work_dir.name + "/keys"),
                                   100, 100, 200, 200, log_dir=test.output_dir)
            self.addCleanup(recorder.end)
            harness.wait_until(lambda: test.probe.find("OrvixKeyRecorder"), "the recorder's window")

        with mock.patch.dict(os.environ, ORVIX_TEST_ENTRY="e2e.harness.lane"):
            for leave, what in ((nothing, None), (a_dpi, "logpixels"),
                                (a_program, "e2e_key_recorder.exe")):
                with self.subTest(left=what):
                    result = unittest.TestResult()
                    unittest.defaultTestLoader.loadTestsFromTestCase(leaving_class(leave)).run(result)
                    self.assertEqual(result.failures, [])
                    if what is None:
                        self.assertEqual(result.errors, [])
                        continue
                    self.assertEqual(len(result.errors), 1, result.errors)
                    self.assertIn("leaves its lane otherwise than it found it", result.errors[0][1])
                    self.assertIn(what, result.errors[0][1])
                    self.doCleanups()

    def test_a_wine_program_that_ends_tells_its_code_and_what_it_said(self):
        """A program or probe that ends at its start says why in the failure, not only that it did."""
        with mock.patch.dict(os.environ, ORVIX_TEST_ENTRY="e2e.harness.ended"):
            folder = output_folder("Ended")
        not_a_folder = folder / "not-a-prefix"
        not_a_folder.write_text("")
        broken = dict(wine_environment(), WINEPREFIX=str(not_a_folder))
        with mock.patch.object(harness, "wine_environment", return_value=broken):
            with self.assertRaises(AssertionError) as probe:
                Probe(folder)
            # Its window is waited for no longer once it has ended.
            with self.assertRaises(AssertionError) as recorder:
                harness.Recorder(None, "Ended", (0, 0, 10, 10), folder, self.addCleanup)
        self.assertIn("ended with 1, saying:", str(probe.exception))
        self.assertIn("e2e_key_recorder.exe ended with 1, saying:", str(recorder.exception))
        self.assertNotIn("timed out", str(recorder.exception))
        for told in (str(probe.exception), str(recorder.exception)):
            self.assertIn("cannot use directory", told)


if __name__ == "__main__":
    unittest.main()
