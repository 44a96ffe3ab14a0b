#!/usr/bin/env python3
"""Checks the packages that make dist writes, without Wine: the zip holds both
executables and README.txt and nothing else, and comes out byte for byte the
same from another folder, at another time, in another time zone; the file
names and the installer follow the version header; the installer asks for no
administrator rights. Installing it is tried under Wine by the end-to-end
suite test_install.py.

Usage: package_check.py BIN_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

BIN = Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin").resolve()
SOURCE_DIR = Path(__file__).resolve().parents[2]
EXECUTABLES = ("Orvix.exe", "OrvixPlain.exe")
EPOCH = 1767225600  # 2026-01-01 00:00:00 UTC
# Summary information, word count: bit 3 says the package needs no elevated rights.
NO_ELEVATION = 8


def version():
    text = (SOURCE_DIR / "res" / "version.h").read_text()
    return ".".join(re.search(rf"^#define ORVIX_VERSION_{part} (\d+)$", text, re.M).group(1)
                    for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))


def make_dist(build_dir, out_dir, **environment):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH), **environment)
    subprocess.run([sys.executable, str(SOURCE_DIR / "tools" / "make_dist.py"), str(build_dir),
                    str(out_dir)], env=env, check=True, stdout=subprocess.DEVNULL)


def msi_table(msi, table):
    """A table of the package as rows of strings, without the header lines."""
    text = subprocess.run(["msiinfo", "export", str(msi), table], capture_output=True,
                          text=True, check=True).stdout
    return [line.split("\t") for line in text.splitlines()[3:]]


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="orvix-dist-")
        root = Path(cls.scratch.name)
        cls.first = root / "first"
        make_dist(BIN.parent, cls.first)
        # The same executables elsewhere, with other file times and modes, packed
        # later in another time zone under another umask.
        other_build = root / "elsewhere" / "build"
        (other_build / "bin").mkdir(parents=True)
        for name in EXECUTABLES:
            copy = other_build / "bin" / name
            shutil.copyfile(BIN / name, copy)
            os.utime(copy, (EPOCH + 12345, EPOCH + 12345))
            copy.chmod(0o700)
        time.sleep(2.1)  # the zip's clock runs in steps of 2 s
        cls.second = root / "second"
        old_umask = os.umask(0o077)
        try:
            make_dist(other_build, cls.second, TZ="Asia/Kathmandu")
        finally:
            os.umask(old_umask)
        cls.base = f"Orvix-{version()}-win64"

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_file_names_follow_the_version_header(self):
        self.assertEqual(sorted(p.name for p in self.first.iterdir()),
                         [f"{self.base}.msi", f"{self.base}.zip"])

    def test_zip_holds_both_builds_and_a_readme_only(self):
        with zipfile.ZipFile(self.first / f"{self.base}.zip") as archive:
            self.assertEqual(archive.namelist(), [*EXECUTABLES, "README.txt"])
            for name in EXECUTABLES:
                with self.subTest(name):
                    self.assertEqual(archive.read(name), (BIN / name).read_bytes())
            readme = archive.read("README.txt").decode("ascii")
            for info in archive.infolist():
                self.assertEqual(info.date_time, time.gmtime(EPOCH)[:6], info.filename)
        self.assertNotIn("\n", readme.replace("\r\n", ""), "Windows line ends")
        for what in ("Orvix.exe", "OrvixPlain.exe", "HKEY_CURRENT_USER\\Software\\Velicor\\Keys",
                     "Param", "uninstall", version()):
            self.assertIn(what, readme)

    def test_zip_is_the_same_bytes_from_another_folder_and_time(self):
        first = (self.first / f"{self.base}.zip").read_bytes()
        second = (self.second / f"{self.base}.zip").read_bytes()
        self.assertTrue(first == second, "the two zips differ")

    def test_installer_is_per_user_without_rights_prompt(self):
        msi = self.first / f"{self.base}.msi"
        summary = subprocess.run(["msiinfo", "suminfo", str(msi)], capture_output=True,
                                 text=True, check=True).stdout
        # msiinfo names the word count "Source".
        word_count = int(re.search(r"^Source: (\d+)", summary, re.M).group(1))
        self.assertTrue(word_count & NO_ELEVATION, summary)
        properties = dict(row[:2] for row in msi_table(msi, "Property"))
        self.assertEqual(properties["ProductVersion"], version())
        self.assertEqual(properties["ProductName"], "Orvix")
        # ALLUSERS set to 1 (or 2 on a machine that allows it) would install for everyone.
        self.assertNotIn("ALLUSERS", properties)
        directories = {row[0]: row[1] for row in msi_table(msi, "Directory")}
        files = {row[2].split("|")[-1]: row[1] for row in msi_table(msi, "File")}
        self.assertEqual(set(files), set(EXECUTABLES))
        for name, component in files.items():
            with self.subTest(name):
                directory = {row[0]: row[2] for row in msi_table(msi, "Component")}[component]
                chain = [directory]
                while directories.get(chain[-1]):
                    chain.append(directories[chain[-1]])
                self.assertIn("LocalAppDataFolder", chain)


if __name__ == "__main__":
    unittest.main(verbosity=2)
