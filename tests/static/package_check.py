#!/usr/bin/env python3
"""Checks the packages that make dist writes, without Wine: the zip holds both
executables and README.txt and nothing else, and comes out byte for byte the
same from another folder, at another time, in another time zone; the file
names and the installer follow the version header; the installer asks for no
administrator rights; its three-field version orders like the four-part one,
an older package refuses to install over a newer one and SHA256SUMS checks
with sha256sum -c. Installing it is tried under Wine by the end-to-end suite
test_install.py.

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
sys.path.insert(0, str(SOURCE_DIR / "tools"))
from make_dist import OLDER_REFUSED, msi_product_version  # noqa: E402
EXECUTABLES = ("Orvix.exe", "OrvixPlain.exe")
EPOCH = 1767225600  # 2026-01-01 00:00:00 UTC
# Summary information, word count: bit 3 says the package needs no elevated rights.
NO_ELEVATION = 8


def version():
    text = (SOURCE_DIR / "res" / "version.h").read_text()
    return ".".join(re.search(rf"^#define ORVIX_VERSION_{part} (\d+)$", text, re.M).group(1)
                    for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))


def make_dist(build_dir, out_dir, source_dir=SOURCE_DIR, check=True, **environment):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH), **environment)
    return subprocess.run([sys.executable, str(source_dir / "tools" / "make_dist.py"),
                           str(build_dir), str(out_dir)], env=env, check=check,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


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
                         [f"{self.base}.msi", f"{self.base}.zip", "SHA256SUMS"])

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
                     "Param", "Scale", "Typing", "RestTime", "ScanStep", "uninstall",
                     '"Start with Windows"', "Microsoft\\Windows\\CurrentVersion\\Run", version()):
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
        self.assertEqual(properties["ProductVersion"], msi_product_version(version()))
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

    def test_checksums_check_with_sha256sum_and_name_both_packages(self):
        for out in (self.first, self.second):
            with self.subTest(out.name):
                result = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=out,
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(),
                                 [f"{self.base}.msi: OK", f"{self.base}.zip: OK"])
                # What sha256sum itself writes: the hash, two spaces, the name.
                for line in (out / "SHA256SUMS").read_text().splitlines():
                    self.assertRegex(line, r"^[0-9a-f]{64}  Orvix-[0-9.]+-win64\.(msi|zip)$")
        # The zip's line is the same from either build; the installer's is not
        # (wixl gives every package a package code and a date of its own).
        zip_line = [line for line in (self.first / "SHA256SUMS").read_text().splitlines()
                    if line.endswith(".zip")]
        self.assertEqual(zip_line, [line for line in (self.second / "SHA256SUMS").read_text()
                                    .splitlines() if line.endswith(".zip")])
        # A changed package no longer passes.
        damaged = Path(self.scratch.name) / "damaged"
        shutil.copytree(self.first, damaged)
        with open(damaged / f"{self.base}.zip", "ab") as package:
            package.write(b"\0")
        result = subprocess.run(["sha256sum", "--check", "SHA256SUMS"], cwd=damaged,
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0, result.stdout)
        self.assertIn(f"{self.base}.zip: FAILED", result.stdout)

    def test_installer_replaces_an_older_version_and_refuses_to_replace_a_newer(self):
        msi = self.first / f"{self.base}.msi"
        product_version = msi_product_version(version())
        # Windows Installer's Upgrade attributes: 1 migrate features, 2 only detect,
        # 0x100 and 0x200 the minimum and maximum inclusive.
        upgrades = {row[6]: (row[1], row[2], int(row[4])) for row in msi_table(msi, "Upgrade")}
        self.assertEqual(upgrades, {"WIX_UPGRADE_DETECTED": ("", product_version, 1),
                                    "WIX_DOWNGRADE_DETECTED": (product_version, "", 2)})
        sequence = {row[0]: (row[1], int(row[2])) for row in msi_table(msi, "InstallExecuteSequence")}
        # The older product goes before anything is installed.
        self.assertLess(sequence["InstallValidate"][1], sequence["RemoveExistingProducts"][1])
        self.assertLess(sequence["RemoveExistingProducts"][1], sequence["InstallInitialize"][1])
        # An older package stops with the message before it changes anything.
        condition, step = sequence["RefuseOlderVersion"]
        self.assertEqual(condition, "WIX_DOWNGRADE_DETECTED")
        self.assertLess(sequence["FindRelatedProducts"][1], step)
        self.assertLess(step, sequence["RemoveExistingProducts"][1])
        actions = {row[0]: (int(row[1]), row[3]) for row in msi_table(msi, "CustomAction")}
        self.assertEqual(actions["RefuseOlderVersion"], (19, OLDER_REFUSED))
        self.assertIn(("NOT WIX_DOWNGRADE_DETECTED", OLDER_REFUSED),
                      [tuple(row[:2]) for row in msi_table(msi, "LaunchCondition")])
        self.assertIn("newer version of Orvix is already installed", OLDER_REFUSED)

    def test_start_with_windows_goes_in_the_uninstall_script_but_not_in_an_update(self):
        msi = self.first / f"{self.base}.msi"
        sequence = {row[0]: (row[1], int(row[2])) for row in msi_table(msi, "InstallExecuteSequence")}
        condition, step = sequence["RemoveStartWithWindows"]
        self.assertEqual(condition, 'REMOVE~="ALL" AND NOT UPGRADINGPRODUCTCODE')
        # Deferred (1024): Windows Installer runs it only between these two.
        action_type, source = {row[0]: (int(row[1]), row[2])
                               for row in msi_table(msi, "CustomAction")}["RemoveStartWithWindows"]
        self.assertTrue(action_type & 1024)
        self.assertLess(sequence["InstallInitialize"][1], step)
        self.assertLess(step, sequence["InstallFinalize"][1])
        self.assertIn(source, {row[0] for row in msi_table(msi, "Directory")})

    def test_list_entry_shows_the_four_part_version_and_the_installer_entry_is_hidden(self):
        msi = self.first / f"{self.base}.msi"
        properties = dict(row[:2] for row in msi_table(msi, "Property"))
        self.assertEqual(properties.get("ARPSYSTEMCOMPONENT"), "1")
        entry_key = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvix"
        entry = {row[3]: row[4] for row in msi_table(msi, "Registry")
                 if row[1] == "1" and row[2] == entry_key}  # 1: HKEY_CURRENT_USER
        self.assertEqual((entry.get("DisplayName"), entry.get("DisplayVersion"), entry.get("Publisher")),
                         ("Orvix", version(), "Velicor"))
        self.assertEqual(entry.get("UninstallString"), "MsiExec.exe /X[ProductCode]")

    def test_local_programs_folder_goes_with_the_uninstall_only_when_the_install_made_it(self):
        msi = self.first / f"{self.base}.msi"
        components = {row[0]: row for row in msi_table(msi, "Component")}
        removals = {row[0]: row[1:] for row in msi_table(msi, "RemoveFile")}
        # InstallMode 2: on uninstall.
        self.assertEqual(removals["RemoveProgramsFolder"], ["ProgramsFolder", "", "LocalProgramsFolder", "2"])
        self.assertEqual(components["ProgramsFolder"][4], "NOT PROGRAMSFOLDERFOUND OR PROGRAMSFOLDERMADE")
        searches = dict(row[:2] for row in msi_table(msi, "AppSearch"))
        folder_search = {row[0]: row[1:] for row in msi_table(msi, "DrLocator")}
        self.assertEqual(folder_search[searches["PROGRAMSFOLDERFOUND"]],
                         ["", "[LocalAppDataFolder]Programs", "0"])
        # The mark the component leaves is what an update reads back.
        registry = {row[0]: row[1:] for row in msi_table(msi, "Registry")}
        made = {row[0]: row[1:4] for row in msi_table(msi, "RegLocator")}[searches["PROGRAMSFOLDERMADE"]]
        self.assertEqual(registry[components["ProgramsFolder"][5]][:3], made)


# Four-part versions in ascending order, with the steps where a scheme could go wrong:
# the fourth field alone, a carry from it into the third, a third field of two
# digits (which a text comparison would put before 9) and the largest of each field.
ASCENDING = ["0.0.0.0", "0.0.0.1", "1.4.0.1", "1.4.0.2", "1.4.0.10", "1.4.0.999", "1.4.1.0",
             "1.4.1.1", "1.4.9.0", "1.4.10.0", "1.4.65.0", "1.4.65.535", "1.5.0.0", "1.255.0.0",
             "2.0.0.0", "255.255.65.535"]
# Versions the installer's three fields cannot carry.
UNMAPPABLE = ["256.0.0.0", "1.256.0.0", "1.4.0.1000", "1.4.66.0", "1.4.65.536", "1.4.0", "1.4.0.1.0",
              "1.4.0.a", "1.4.-1.0", ""]


class InstallerVersion(unittest.TestCase):
    @staticmethod
    def fields(product_version):
        return tuple(int(field) for field in product_version.split("."))

    def test_ascending_versions_give_ascending_installer_versions(self):
        installer_versions = [self.fields(msi_product_version(v)) for v in ASCENDING]
        for lower, higher, mapped_lower, mapped_higher in zip(ASCENDING, ASCENDING[1:],
                                                              installer_versions,
                                                              installer_versions[1:]):
            with self.subTest(f"{lower} < {higher}"):
                self.assertLess(mapped_lower, mapped_higher)
        # Windows Installer's own limits of the three fields.
        for v, fields in zip(ASCENDING, installer_versions):
            with self.subTest(v):
                self.assertEqual(len(fields), 3)
                self.assertTrue(fields[0] <= 255 and fields[1] <= 255 and fields[2] <= 65535, fields)

    def test_releases_compare_in_the_order_they_were_made(self):
        releases = ["1.4.0.1", "1.4.0.2", "1.4.1.0", "1.5.0.0", "2.0.0.0"]
        # In a shuffled order, so that an order kept from the input cannot pass.
        shuffled = [releases[i] for i in (3, 0, 4, 2, 1)]
        self.assertEqual(sorted(shuffled, key=lambda v: self.fields(msi_product_version(v))), releases)
        self.assertEqual(msi_product_version("1.4.0.2"), "1.4.2")
        self.assertEqual(msi_product_version("1.4.1.0"), "1.4.1000")

    def test_a_version_the_fields_cannot_carry_is_refused(self):
        for v in UNMAPPABLE:
            with self.subTest(v):
                with self.assertRaises(ValueError):
                    msi_product_version(v)

    def test_make_dist_refuses_such_a_version_and_writes_no_package(self):
        with tempfile.TemporaryDirectory(prefix="orvix-version-") as scratch:
            tree = Path(scratch) / "tree"
            shutil.copytree(SOURCE_DIR / "tools", tree / "tools")
            (tree / "res").mkdir()
            header = (SOURCE_DIR / "res" / "version.h").read_text()
            header, count = re.subn(r"^#define ORVIX_VERSION_BUILD \d+$",
                                    "#define ORVIX_VERSION_BUILD 1000", header, flags=re.M)
            self.assertEqual(count, 1)
            (tree / "res" / "version.h").write_text(header)
            out = Path(scratch) / "dist"
            result = make_dist(BIN.parent, out, source_dir=tree, check=False)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn(".1000", result.stderr)
            self.assertEqual(list(out.glob("*")) if out.exists() else [], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
