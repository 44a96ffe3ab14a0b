"""End-to-end tests of the installer that make dist writes.

Wine's msiexec installs the package silently for the current user, as a
Windows user would run it; the installed keypads start and close; msiexec /x
takes everything away again but the keypad's saved position, which is the
user's and not the package's, and removes the value that starts the full build
with Windows, which an update keeps. A package of the next version, built from a copy
of the tree with the fourth version field raised, replaces the installed one;
the older package is then refused.
"""

import hashlib
import itertools
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from harness import (BIN_DIR, BUILD_DIR, BUILDS, EXECUTABLES, SOURCE_DIR, TITLES, WM_CLOSE,
                     KeypadTestCase, wait_until, wine_environment, windows_path)

sys.path.insert(0, str(SOURCE_DIR / "tools"))
from make_dist import OLDER_REFUSED, RUN_KEY, RUN_VALUE  # noqa: E402

# msiexec under Wine takes several seconds on a busy machine.
MSIEXEC_TIMEOUT = 300
# Compiling the next version's full build, on a machine the other tests share.
BUILD_TIMEOUT = 900
SHORTCUTS = {"full": "Orvix.lnk", "plain": "Orvix Plain.lnk"}
UNINSTALL_KEYS = [hive + r"\Software\Microsoft\Windows\CurrentVersion\Uninstall"
                  for hive in ("HKCU", "HKLM")]
PACKAGE_KEY = r"HKCU\Software\Velicor\Orvix"
SAVED_POSITION_KEY = r"HKCU\Software\Velicor\Keys"
# Another program's value in the Run key, which no uninstall may touch.
NEIGHBOUR = ("OrvixTestNeighbour", r'"C:\Neighbour\neighbour.exe"')
# msiexec's exit code when the install fails; Wine hands Linux only its low byte.
ERROR_INSTALL_FAILURE = 1603
# The source tree the next version is built from.
TREE = ("CMakeLists.txt", "cmake", "app", "input", "keys", "render", "res", "tools")


def wine(*args):
    """Runs a Wine program to its end; its output in files, not pipes: msiexec starts
    Wine's installer service, which would hold a pipe open long after."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run(["wine", *args], env=wine_environment(),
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


def reg_query(*args):
    """reg query's output, or None when what it was asked for is not there; a reg
    that ends otherwise fails saying what it printed, not as if nothing were there."""
    result = wine("reg", "query", *args)
    said = (result.stdout + result.stderr).decode(errors="replace")
    if result.returncode == 0:
        return result.stdout.decode(errors="replace")
    if "Unable to find" in said:
        return None
    raise AssertionError(f"reg query {' '.join(args)} ended with {result.returncode}: {said.strip()!r}")


def registry_values(key):
    """The values of a registry key of the prefix as {name: text}, or None when it is missing."""
    listing = reg_query(key)
    if listing is None:
        return None
    values = {}
    for line in listing.splitlines():
        fields = line.strip().split(None, 2)
        if len(fields) >= 2 and fields[1].startswith("REG_"):
            values[fields[0]] = fields[2] if len(fields) == 3 else ""
    return values


def installed_programs():
    """The entries named "Orvix" in the list of installed programs, as Wine's own
    uninstaller lists them, each with the values of its registry key."""
    listing = wine("uninstaller", "--list").stdout.decode(errors="replace")
    entries = []
    for line in listing.splitlines():
        key, _, name = line.strip().partition("|||")
        if name != "Orvix":
            continue
        for hive in UNINSTALL_KEYS:
            values = registry_values(hive + "\\" + key)
            if values is not None:
                entries.append(values)
                break
        else:
            raise AssertionError(f"listed entry {key!r} has no registry key")
    return entries


def uninstall_keys_naming_orvix():
    """Every key of the list of installed programs, shown or hidden, whose name is Orvix."""
    found = []
    for hive in UNINSTALL_KEYS:
        listing = reg_query(hive, "/s") or ""
        key = None
        for line in listing.splitlines():
            if line.startswith("HKEY_"):
                key = line.strip()
            elif re.match(r"\s+DisplayName\s+REG_SZ\s+Orvix\s*$", line):
                found.append(key)
    return found


def product_code(msi):
    properties = subprocess.run(["msiinfo", "export", str(msi), "Property"], capture_output=True,
                                text=True, check=True).stdout
    return dict(line.split("\t", 1) for line in properties.splitlines() if "\t" in line)["ProductCode"]


def file_version(data):
    """The file version in an executable's version resource, as (1, 4, 0, 1)."""
    fixed = data.index(struct.pack("<I", 0xFEEF04BD))
    high, low = struct.unpack_from("<II", data, fixed + 8)
    return high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def shortcut_digest(path):
    """The digest of a shortcut without the time each folder on the way to its target
    was last read. Wine writes that time into the shortcut (to 2 s) and writes the
    shortcuts again when the same package is installed again; any listing of those
    folders in between, the installer's own or a test's, moves it."""
    data = bytearray(path.read_bytes())
    if struct.unpack_from("<I", data, 20)[0] & 1:  # the target's list of items follows the header
        item, end = 78, 78 + struct.unpack_from("<H", data, 76)[0]
        while item < end and struct.unpack_from("<H", data, item)[0]:
            size = struct.unpack_from("<H", data, item)[0]
            if data[item + 2] in (0x31, 0x32):  # a folder or a file: its last word locates
                block = item + struct.unpack_from("<H", data, item + size - 2)[0]
                data[block + 12:block + 16] = bytes(4)  # the date and time of the last access
            item += size
    return hashlib.sha256(data).hexdigest()


class InstallerTestCase(KeypadTestCase):
    """Builds the package of the tree under test and finds the prefix's folders."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.msi = cls.make_package(SOURCE_DIR, BUILD_DIR, Path(cls.work_dir.name) / "dist")
        cls.version = cls.msi.name.split("-")[1]
        local, local_windows = folder_of("LOCALAPPDATA")
        cls.programs_dir = local / "Programs"
        cls.install_dir = cls.programs_dir / "Orvix"
        cls.install_dir_windows = local_windows + r"\Programs\Orvix"
        cls.start_menu = folder_of("APPDATA")[0] / "Microsoft" / "Windows" / "Start Menu" / "Programs"

    @staticmethod
    def make_package(tree, build_dir, out):
        subprocess.run([sys.executable, str(tree / "tools" / "make_dist.py"), str(build_dir), str(out)],
                       check=True, stdout=subprocess.DEVNULL)
        return next(out.glob("Orvix-*-win64.msi"))

    def setUp(self):
        super().setUp()
        # Also after a failed start: whatever an earlier test left goes.
        self.addCleanup(self.uninstall_if_installed)
        # The tests start where a user who never had Orvix starts.
        self.assertEqual(installed_programs(), [], "Orvix is installed before the test")
        self.remove_programs_dir_if_empty()
        self.assertFalse(self.programs_dir.exists(), list(self.programs_dir.glob("*")))

    def remove_programs_dir_if_empty(self):
        if self.programs_dir.is_dir() and not any(self.programs_dir.iterdir()):
            self.programs_dir.rmdir()

    def msiexec(self, action, package):
        """Runs msiexec silently with a log; returns the result with the log's text."""
        log = self.output_dir / f"msiexec.{next(self.log_numbers)}.log"
        result = wine("msiexec", action, package, "/qn", "/l*v", windows_path(log))
        result.log = log.read_bytes().decode(errors="replace") if log.exists() else ""
        return result

    log_numbers = itertools.count(1)

    def install(self, msi):
        result = self.msiexec("/i", windows_path(msi))
        self.assertEqual(result.returncode, 0,
                         f"msiexec /i {msi.name} failed: {result.stderr.decode(errors='replace')[-500:]}")

    def uninstall_if_installed(self):
        """Uninstalls every Orvix product left, even one a failed update left beside
        another, so that the next test and the next run start clean."""
        for key in uninstall_keys_naming_orvix():
            code = key.rpartition("\\")[2]
            if re.fullmatch(r"\{[0-9A-F-]{36}\}", code):
                wine("msiexec", "/x", code, "/qn")

    def start_with_windows(self):
        """Turns Start with Windows on as the installed full build writes it, beside
        another program's value; returns the value's text."""
        text = '"' + self.install_dir_windows + '\\' + EXECUTABLES["full"] + '"'
        for name, data in ((RUN_VALUE, text), NEIGHBOUR):
            wine("reg", "add", RUN_KEY, "/v", name, "/t", "REG_SZ", "/d", data, "/f")
        self.addCleanup(wine, "reg", "delete", RUN_KEY, "/v", NEIGHBOUR[0], "/f")
        self.addCleanup(wine, "reg", "delete", RUN_KEY, "/v", RUN_VALUE, "/f")
        self.assertEqual(self.run_values(), {RUN_VALUE: text, NEIGHBOUR[0]: NEIGHBOUR[1]})
        return text

    @staticmethod
    def run_values():
        """Orvix's value and the neighbour's in the Run key, those that are there."""
        values = registry_values(RUN_KEY) or {}
        return {name: values[name] for name in (RUN_VALUE, NEIGHBOUR[0]) if name in values}

    def assertNothingLeft(self):
        """Nothing the install made stays behind but the local programs folder, which
        the caller checks: no files, shortcuts or entries, no record of the package."""
        self.assertFalse(self.install_dir.exists(), list(self.install_dir.glob("*")))
        for build in BUILDS:
            self.assertFalse((self.start_menu / SHORTCUTS[build]).exists(), SHORTCUTS[build])
        self.assertEqual(installed_programs(), [], "still in the list of installed programs")
        self.assertEqual(uninstall_keys_naming_orvix(), [], "an entry, hidden or not, is left")
        self.assertIsNone(registry_values(PACKAGE_KEY), "the package's own key")


class Installer(InstallerTestCase):
    def run_installed(self, build):
        """Starts an installed keypad, waits until it has started, closes it as its
        window menu does and returns its process, to wait for."""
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
        return process

    def test_installs_for_the_user_with_shortcuts_and_an_entry_and_runs(self):
        self.install(self.msi)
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
                self.assertEndsCleanly(self.run_installed(build))
        entries = installed_programs()
        self.assertEqual(len(entries), 1, entries)
        self.assertEqual((entries[0].get("DisplayName"), entries[0].get("DisplayVersion"),
                          entries[0].get("Publisher")), ("Orvix", self.version, "Velicor"))

    def test_uninstall_removes_files_shortcuts_and_start_with_windows_and_keeps_the_saved_position(self):
        self.install(self.msi)
        # The installed full build stores its position when it closes.
        self.assertEndsCleanly(self.run_installed("full"))
        saved = self.probe.saved_position_value()
        self.assertIsNotNone(saved, "the installed full build stored no position")
        self.start_with_windows()
        result = self.msiexec("/x", windows_path(self.msi))
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-500:])
        self.assertNothingLeft()
        self.assertEqual(self.run_values(), {NEIGHBOUR[0]: NEIGHBOUR[1]}, "only Orvix's Run value goes")
        # The install made the local programs folder; the uninstall takes it away.
        self.assertFalse(self.programs_dir.exists(), list(self.programs_dir.glob("*")))
        self.assertEqual(self.probe.saved_position_value(), saved)


class Updates(InstallerTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.next_tree = cls.build_next_version(Path(cls.work_dir.name) / "next")
            cls.next_msi = cls.make_package(cls.next_tree, cls.next_tree / "build",
                                            Path(cls.work_dir.name) / "next-dist")
        except BaseException:
            # unittest skips tearDownClass after a failed setUpClass; the probe must end.
            cls.tearDownClass()
            raise

    @staticmethod
    def build_next_version(tree):
        """A copy of the tree with the fourth version field raised, and its executables."""
        tree.mkdir()
        for name in TREE:
            source = SOURCE_DIR / name
            if source.is_dir():
                shutil.copytree(source, tree / name)
            else:
                shutil.copyfile(source, tree / name)
        header = tree / "res" / "version.h"
        raised, count = re.subn(r"^(#define ORVIX_VERSION_BUILD )(\d+)$",
                                lambda m: m.group(1) + str(int(m.group(2)) + 1),
                                header.read_text(), flags=re.M)
        assert count == 1, "no ORVIX_VERSION_BUILD in the version header"
        header.write_text(raised)
        build = tree / "build"
        log = tree / "build.log"
        (build / "bin").mkdir(parents=True)
        commands = Updates.relink_commands(tree, build) or [
            ["cmake", "-S", str(tree), "-B", str(build), "-DBUILD_TESTING=OFF",
             f"-DCMAKE_TOOLCHAIN_FILE={tree / 'cmake' / 'mingw-w64.cmake'}"],
            ["cmake", "--build", str(build), "-j2", "--target", "Orvix"]]
        for command in commands:
            with open(log, "ab") as output:
                status = subprocess.run(command, stdout=output, stderr=subprocess.STDOUT,
                                        timeout=BUILD_TIMEOUT).returncode
            if status != 0:
                raise RuntimeError("building the next version failed:\n"
                                   + log.read_text(errors="replace")[-3000:])
        # The plain build carries no version resource, so the version leaves its
        # bytes as they are (the executables are reproducible): the build's own.
        shutil.copyfile(BIN_DIR / EXECUTABLES["plain"], build / "bin" / EXECUTABLES["plain"])
        return tree

    @staticmethod
    def relink_commands(tree, build):
        """The version lives in the full build's resources alone: its resources
        compiled from the raised tree, linked with the build's own objects by the
        build's own link line. None where the build is not laid out as make's."""
        compiler = None
        for found in BUILD_DIR.glob("CMakeFiles/*/CMakeRCCompiler.cmake"):
            compiler = re.search(r'^set\(CMAKE_RC_COMPILER "(.+)"\)$', found.read_text(), re.M)
        target = BUILD_DIR / "CMakeFiles" / "Orvix.dir"
        archive = "-Wl,--whole-archive CMakeFiles/Orvix.dir/objects.a -Wl,--no-whole-archive"
        try:
            line = next(l for l in (target / "link.txt").read_text().splitlines()
                        if " -o bin/Orvix.exe " in l and archive in l)
        except (OSError, StopIteration):
            return None
        if not compiler:
            return None
        resources = build / "orvix_full.rc.res"
        objects = f"{target / 'app' / 'main.cpp.obj'} {resources}"
        line = (line.replace(archive, objects)
                    .replace(" -o bin/Orvix.exe ", f" -o {build / 'bin' / 'Orvix.exe'} ")
                    .replace(" -Wl,--out-implib,libOrvix.dll.a", ""))
        return [[compiler.group(1).strip(), "-O", "coff", "-I", str(tree / "res"),
                 str(tree / "res" / "orvix_full.rc"), str(resources)],
                ["sh", "-c", f"cd {shlex.quote(str(BUILD_DIR))} && {line}"]]

    def installed_state(self):
        """What an install leaves: its files, shortcuts, entries and record."""
        files = {str(p.relative_to(self.programs_dir)): digest(p)
                 for p in sorted(self.programs_dir.rglob("*")) if p.is_file()}
        shortcuts = {name: shortcut_digest(self.start_menu / name) for name in SHORTCUTS.values()
                     if (self.start_menu / name).exists()}
        return files, shortcuts, installed_programs(), registry_values(PACKAGE_KEY), self.run_values()

    def assertInstalled(self, msi, version, bin_dir):
        entries = installed_programs()
        self.assertEqual([(e.get("DisplayName"), e.get("DisplayVersion")) for e in entries],
                         [("Orvix", version)])
        # Besides that entry, Windows Installer's own, hidden one: one product installed.
        products = [key for key in uninstall_keys_naming_orvix()
                    if not key.startswith("HKEY_CURRENT_USER") or not key.endswith("\\Orvix")]
        self.assertEqual([key.rpartition("\\")[2] for key in products], [product_code(msi)])
        for build in BUILDS:
            installed = (self.install_dir / EXECUTABLES[build]).read_bytes()
            self.assertTrue(installed == (bin_dir / EXECUTABLES[build]).read_bytes(),
                            f"the installed {EXECUTABLES[build]} is not the one of {version}")
            self.assertTrue((self.start_menu / SHORTCUTS[build]).is_file(), SHORTCUTS[build])
        self.assertEqual(".".join(map(str, file_version(
            (self.install_dir / EXECUTABLES["full"]).read_bytes()))), version)

    def test_a_newer_version_replaces_the_older_and_the_older_is_then_refused(self):
        next_version = self.next_msi.name.split("-")[1]
        next_bin = self.next_tree / "build" / "bin"
        old, new = (tuple(map(int, v.split("."))) for v in (self.version, next_version))
        self.assertEqual((new[:3], new[3]), (old[:3], old[3] + 1), "only the fourth field raised")
        self.assertNotEqual((next_bin / EXECUTABLES["full"]).read_bytes(),
                            (BIN_DIR / EXECUTABLES["full"]).read_bytes())
        # A position the user saved earlier, which no install or uninstall touches.
        wine("reg", "add", SAVED_POSITION_KEY, "/v", "Param", "/t", "REG_BINARY",
             "/d", "2c010000c8000000", "/f")
        saved = self.probe.saved_position_value()
        self.assertIsNotNone(saved)

        self.install(self.msi)
        self.assertInstalled(self.msi, self.version, BIN_DIR)
        self.install(self.next_msi)
        self.assertInstalled(self.next_msi, next_version, next_bin)
        # Turned on after the update: Wine's msiexec uninstalls the older product
        # without UPGRADINGPRODUCTCODE, so there the update removes the value too.
        self.start_with_windows()
        installed = self.installed_state()

        refused = self.msiexec("/i", windows_path(self.msi))
        self.assertEqual(refused.returncode, ERROR_INSTALL_FAILURE & 0xFF, "the older package was not refused")
        self.assertTrue(OLDER_REFUSED in refused.log, f"the log does not say why: {refused.log[-1500:]}")
        self.assertEqual(self.installed_state(), installed, "the refused package changed the install")

        # The same package again: still one entry, nothing else changes.
        self.install(self.next_msi)
        self.assertEqual(self.installed_state(), installed)

        # As the list of installed programs uninstalls it.
        entry, = installed_programs()
        result = wine(*entry["QuietUninstallString"].split())
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-500:])
        self.assertNothingLeft()
        self.assertEqual(self.run_values(), {NEIGHBOUR[0]: NEIGHBOUR[1]})
        self.assertFalse(self.programs_dir.exists(), "the local programs folder the install made")
        self.assertEqual(self.probe.saved_position_value(), saved)

    def test_a_local_programs_folder_the_user_had_stays(self):
        self.programs_dir.mkdir(parents=True)
        self.addCleanup(self.remove_programs_dir_if_empty)
        self.install(self.msi)
        self.install(self.next_msi)
        result = self.msiexec("/x", windows_path(self.next_msi))
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-500:])
        self.assertNothingLeft()
        self.assertTrue(self.programs_dir.is_dir(), "the user's own local programs folder went")


if __name__ == "__main__":
    unittest.main(verbosity=2)
