"""End-to-end tests of the installer that make dist writes.

Wine's msiexec installs the package silently for the current user, as a
Windows user would run it; the installed keypads start and close; msiexec /x
takes everything away again but the keypad's saved position, which is the
user's and not the package's.
"""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from harness import (BIN_DIR, BUILD_DIR, BUILDS, EXECUTABLES, SOURCE_DIR, TITLES, WM_CLOSE,
                     KeypadTestCase, wait_until, wine_environment, windows_path)

# msiexec under Wine takes several seconds on a busy machine.
MSIEXEC_TIMEOUT = 300
SHORTCUTS = {"full": "Orvix.lnk", "plain": "Orvix Plain.lnk"}
UNINSTALL_KEYS = [hive + r"\Software\Microsoft\Windows\CurrentVersion\Uninstall"
                  for hive in ("HKCU", "HKLM")]


def installer_environment():
    env = wine_environment()
    # Wine would copy each Start-menu shortcut into the Linux desktop's menus.
    env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
    return env


def wine(*args):
    """Runs a Wine program to its end; its output in files, not pipes: msiexec starts
    Wine's installer service, which would hold a pipe open long after."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run(["wine", *args], env=installer_environment(),
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                timeout=MSIEXEC_TIMEOUT)
        out.seek(0)
        err.seek(0)
        result.stdout, result.stderr = out.read(), err.read()
    return result


def folder_of(variable):
    """A folder of the prefix's user, such as %LOCALAPPDATA%, as a path of this machine."""
    answer = wine("cmd", "/c", f"echo %{variable}%").stdout.decode().strip()
    drive, _, rest = answer.partition(":\\")
    if drive.upper() != "C" or not rest:
        raise RuntimeError(f"unexpected %{variable}%: {answer!r}")
    prefix = Path(wine_environment()["WINEPREFIX"])
    return prefix / "drive_c" / Path(*rest.split("\\")), answer


def registry_values(key):
    """The values of a registry key of the prefix as {name: text}, or None when it is missing."""
    result = wine("reg", "query", key)
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.decode(errors="replace").splitlines():
        fields = line.strip().split(None, 2)
        if len(fields) >= 2 and fields[1].startswith("REG_"):
            values[fields[0]] = fields[2] if len(fields) == 3 else ""
    return values


class Installer(KeypadTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        out = Path(cls.work_dir.name) / "dist"
        subprocess.run([sys.executable, str(SOURCE_DIR / "tools" / "make_dist.py"), str(BUILD_DIR),
                        str(out)], check=True, stdout=subprocess.DEVNULL)
        cls.msi = next(out.glob("Orvix-*-win64.msi"))
        cls.version = cls.msi.name.split("-")[1]
        product_code = subprocess.run(["msiinfo", "export", str(cls.msi), "Property"],
                                      capture_output=True, text=True, check=True).stdout
        cls.product_code = dict(line.split("\t", 1) for line in product_code.splitlines()
                                if "\t" in line)["ProductCode"]
        local, local_windows = folder_of("LOCALAPPDATA")
        cls.install_dir = local / "Programs" / "Orvix"
        cls.install_dir_windows = local_windows + r"\Programs\Orvix"
        cls.start_menu = folder_of("APPDATA")[0] / "Microsoft" / "Windows" / "Start Menu" / "Programs"

    def msiexec(self, action):
        result = wine("msiexec", action, windows_path(self.msi), "/qn")
        self.assertEqual(result.returncode, 0,
                         f"msiexec {action} failed: {result.stderr.decode(errors='replace')[-500:]}")

    def install(self):
        self.msiexec("/i")
        self.addCleanup(self.uninstall_if_installed)

    def uninstall_if_installed(self):
        if self.installed_programs_entry() is not None:
            wine("msiexec", "/x", windows_path(self.msi), "/qn")

    def installed_programs_entry(self):
        """The package's entry in the list of installed programs, in either hive."""
        for key in UNINSTALL_KEYS:
            values = registry_values(key + "\\" + self.product_code)
            if values is not None:
                return values
        return None

    def run_installed(self, build):
        """Starts an installed keypad, waits until it has started, closes it as its
        window menu does and returns the exit code."""
        wait_until(lambda: self.probe.find("OrvaneClass") == 0, "no keypad left running")
        process = self.start_program(self.install_dir / EXECUTABLES[build])
        hwnd = wait_until(lambda: self.probe.find("OrvaneClass"), f"the installed {build} keypad")

        def started():
            # The rounded region is the last thing start-up sets.
            info = self.probe.info(hwnd)
            return info if info["region"] else None

        info = wait_until(started, f"the installed {build} keypad to finish starting")
        self.assertEqual(info["title"], TITLES[build])
        self.probe.post(hwnd, WM_CLOSE)
        return process.wait_for_exit()

    def test_installs_for_the_user_with_shortcuts_and_an_entry_and_runs(self):
        self.install()
        self.assertEqual(sorted(p.name for p in self.install_dir.iterdir()),
                         sorted(EXECUTABLES.values()))
        for build in BUILDS:
            with self.case(build=build):
                installed = self.install_dir / EXECUTABLES[build]
                self.assertTrue(installed.read_bytes() == (BIN_DIR / EXECUTABLES[build]).read_bytes(),
                                f"the installed {installed.name} differs from the build's")
                shortcut = self.start_menu / SHORTCUTS[build]
                self.assertTrue(shortcut.is_file(), f"no Start-menu shortcut {shortcut.name}")
                shortcut = shortcut.read_bytes().lower()
                target = f"{self.install_dir_windows}\\{EXECUTABLES[build]}".lower()
                self.assertTrue(target.encode() in shortcut or target.encode("utf-16-le") in shortcut,
                                f"{SHORTCUTS[build]} does not lead to {target}")
                self.assertEqual(self.run_installed(build), 0)
        entry = self.installed_programs_entry()
        self.assertIsNotNone(entry, "no entry in the list of installed programs")
        self.assertNotEqual(entry.get("SystemComponent"), "0x1", "hidden from the list")
        self.assertEqual((entry.get("DisplayName"), entry.get("DisplayVersion"), entry.get("Publisher")),
                         ("Orvix", self.version, "Velicor"))

    def test_uninstall_removes_files_and_shortcuts_and_keeps_the_saved_position(self):
        self.install()
        # The installed full build stores its position when it closes.
        self.assertEqual(self.run_installed("full"), 0)
        saved = self.probe.saved_position_value()
        self.assertIsNotNone(saved, "the installed full build stored no position")
        self.msiexec("/x")
        self.assertFalse(self.install_dir.exists(), list(self.install_dir.glob("*")))
        for build in BUILDS:
            self.assertFalse((self.start_menu / SHORTCUTS[build]).exists(), SHORTCUTS[build])
        self.assertIsNone(self.installed_programs_entry(), "still in the list of installed programs")
        self.assertIsNone(registry_values(r"HKCU\Software\Velicor\Orvix"), "the package's own key")
        self.assertEqual(self.probe.saved_position_value(), saved)


if __name__ == "__main__":
    unittest.main(verbosity=2)
