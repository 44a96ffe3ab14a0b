"""Checks cmake/gtest-suites.cmake, which turns a GoogleTest program's list of
tests into ctest entries as ctest starts: a suite a process, a case a process
for the suites named, or the whole program. Here a stand-in for Wine prints
the list, and ctest itself reads the entries back.

Usage: gtest_suites_check.py SOURCE_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SCRIPT = (Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parents[2])
          / "cmake" / "gtest-suites.cmake").resolve()

LISTING = """Running main() from /usr/src/googletest/googletest/src/gtest_main.cc\r
Keys.\r
  StandInTheGrid\r
  TypeTheirCode\r
Switch.\r
  IsSpace\r
  IsEnter\r
Scale/Sizes.\r
  Fit/0  # GetParam() = 1\r
"""


class GtestSuitesTest(unittest.TestCase):

    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="gtest-suites-"))
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(self.dir)], check=True))
        self.program = self.dir / "program.exe"
        self.program.write_text("")
        self.calls = self.dir / "calls"
        # The emulator as wine-run.sh stands: it is given the program and its arguments.
        self.emulator = self.dir / "emulator.sh"
        self.emulator.write_text('#!/bin/sh\necho "$@" >>"%s"\ncat "%s"\nexit $(cat "%s")\n'
                                 % (self.calls, self.dir / "listing", self.dir / "status"))
        self.emulator.chmod(0o755)
        self.say(LISTING)

    def say(self, listing, status=0):
        (self.dir / "listing").write_text(listing)
        (self.dir / "status").write_text(str(status))

    def entries(self, whole=False, cases=()):
        """The entries ctest reads, by name: (command, labels, will_fail)."""
        # As the build writes it: anew only when what it says changes.
        include = self.dir / "include.cmake"
        text = (f"set(PROGRAM [=[{self.program}]=])\n"
                f"set(EMULATOR [=[{self.emulator}]=])\n"
                "set(PREFIX integration_full)\nset(LABEL integration)\n"
                f"set(WHOLE {'TRUE' if whole else 'FALSE'})\n"
                f"set(CASES [=[{';'.join(cases)}]=])\n"
                f"set(SUITES_FILE [=[{self.dir / 'suites.cmake'}]=])\n"
                f"set(INCLUDE_FILE [=[{include}]=])\n"
                f"set(CMAKE [=[{shutil.which('cmake')}]=])\n"
                f"include([=[{SCRIPT}]=])\n")
        if not include.exists() or include.read_text() != text:
            include.write_text(text)
        (self.dir / "CTestTestfile.cmake").write_text(f"include([=[{include}]=])\n")
        shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=self.dir, check=True,
                               capture_output=True, text=True)
        result = {}
        for test in json.loads(shown.stdout)["tests"]:
            properties = {p["name"]: p["value"] for p in test.get("properties", [])}
            result[test["name"]] = (test["command"], properties.get("LABELS"),
                                    properties.get("WILL_FAIL", False))
        return result

    def filters(self, entries):
        return {name: command[-1] for name, (command, _, _) in entries.items()}

    def test_a_suite_a_process_and_the_suites_named_a_case_a_process(self):
        entries = self.entries(cases=["Switch"])
        self.assertEqual(self.filters(entries), {
            "integration_full.Keys": "--gtest_filter=Keys.*",
            "integration_full.Switch.IsSpace": "--gtest_filter=Switch.IsSpace",
            "integration_full.Switch.IsEnter": "--gtest_filter=Switch.IsEnter",
            "integration_full.Scale/Sizes": "--gtest_filter=Scale/Sizes.*",
        })
        for command, labels, will_fail in entries.values():
            self.assertEqual(command[:2], [str(self.emulator), str(self.program)])
            self.assertEqual(labels, ["integration"])
            self.assertFalse(will_fail)

    def test_the_list_is_asked_for_once_a_build(self):
        first = self.entries()
        self.assertEqual(self.entries(), first)
        self.assertEqual(self.calls.read_text().splitlines(), [f"{self.program} --gtest_list_tests"])
        # A new build of the program, with a suite more.
        self.say(LISTING + "Added.\r\n  One\r\n")
        later = time.time() + 5
        os.utime(self.program, (later, later))
        self.assertIn("integration_full.Added", self.entries())
        self.assertEqual(len(self.calls.read_text().splitlines()), 2)

    def test_a_program_that_cannot_list_its_tests_gives_a_failing_entry_and_is_asked_again(self):
        for status, listing in ((3, LISTING), (0, "Running main() from gtest_main.cc\n")):
            with self.subTest(status=status):
                self.say(listing, status)
                entries = self.entries()
                self.assertEqual(list(entries), ["integration_full.list"])
                self.assertTrue(entries["integration_full.list"][2], "the entry does not fail")
                self.assertFalse((self.dir / "suites.cmake").exists())
        self.say(LISTING)
        self.assertIn("integration_full.Keys", self.entries())

    def test_whole_is_one_entry_that_runs_everything_without_a_list(self):
        entries = self.entries(whole=True)
        self.assertEqual(entries, {"integration_full": ([str(self.emulator), str(self.program)],
                                                        ["integration"], False)})
        self.assertFalse(self.calls.exists())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
