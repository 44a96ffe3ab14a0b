#!/usr/bin/env python3
"""make dist: the release packages of a build, for Windows users.

Writes into OUT_DIR (dist/ by default):
  Orvix-<version>-win64.zip  both executables and README.txt, nothing else;
  Orvix-<version>-win64.msi  a per-user Windows Installer package (wixl);
  SHA256SUMS                 the SHA-256 of both, as sha256sum -c reads it.

The version is the one in res/version.h, as in the version resource. The zip
is reproducible: fixed order, fixed dates (SOURCE_DATE_EPOCH, or else the time
of the last commit), fixed attributes.

Usage: make_dist.py BUILD_DIR [OUT_DIR]
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time
import uuid
import zipfile
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
EXECUTABLES = ("Orvix.exe", "OrvixPlain.exe")
# Names this product's codes; the product code follows from it and the version,
# so one version always installs as one product.
PRODUCT_NAMESPACE = uuid.UUID("19ed7abf-f5bb-4a78-a1b5-cf20f3eef377")

README = """\
Orvix {version}: an on-screen numeric keypad for 64-bit Windows 10 and 11

Orvix.exe       The full build, titled "Orvane": animated, remembers where it
                was closed, and starts as a taskbar button.
OrvixPlain.exe  The plain build, titled "Orvix": a still keypad that always
                opens at (100, 100).

Nothing needs installing: start either program from this folder. The keypad
stays above every window and never takes the keyboard focus; a click on a key
types that key into the application you were working in. Drag the keypad by
any point between the keys. Only one keypad of either build runs at a time.

Typing without clicking
In the window menu (right-click the keypad between the keys): "Type by resting
on a key" types a key once the pointer has rested on it (the rest time is in
the "Rest time" submenu); "Scan with a switch" steps a highlight over the rows
and keys, and Space or a click on the keypad picks (the "Scan step" submenu).

Start with Windows
The full build can start each time you sign in to Windows. Choose "Start with
Windows" in the window menu, or in the Settings box (the Settings button of
the About key's box, or "Settings..." in the window menu), to turn it on, and
choose it again to turn it off. It is checked only while it starts this very
Orvix.exe: after moving the folder, choose it again.

What it touches
- The full build's "Start with Windows" writes the value Orvix under
  HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run: the path
  of this Orvix.exe in quotes. Turning it off removes the value.
- The full build reads and writes these registry values under
  HKEY_CURRENT_USER\\Software\\Velicor\\Keys:
    Param     binary, its last position
    Scale     DWORD, the size chosen in the window menu
    Typing    DWORD, how keys are typed: 0 clicking, 1 resting, 2 scanning
    RestTime  DWORD, the rest time in milliseconds
    ScanStep  DWORD, the scan step in milliseconds
  The plain build does not touch the registry.
- The keys go as keystrokes to the window in front.
- While "Scan with a switch" is chosen, a keyboard hook catches Space, the
  switch, and keeps it from applications; it looks at no other key.
- Nothing else: it writes no files, uses no network and starts no programs.

How to uninstall
First turn "Start with Windows" off if it is on: otherwise Windows goes on
looking for the deleted program at each sign-in, until you run
  reg delete HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run /v Orvix /f
Then close the keypad and delete this folder. The saved position and choices
stay in the registry; to remove them too, run:
  reg delete HKCU\\Software\\Velicor\\Keys /f
(Orvix installed from the .msi package instead is uninstalled from the list of
installed programs, and that uninstall removes the Start with Windows value.)
"""


def read_version(header=SOURCE_DIR / "res" / "version.h"):
    """The version from the header the version resource is built from, as "1.4.0.1"."""
    text = header.read_text()
    parts = []
    for part in ("MAJOR", "MINOR", "PATCH", "BUILD"):
        found = re.search(rf"^#define ORVIX_VERSION_{part} (\d+)$", text, re.MULTILINE)
        if not found:
            raise SystemExit(f"make_dist: ORVIX_VERSION_{part} missing from {header}")
        parts.append(found.group(1))
    return ".".join(parts)


def msi_product_version(version):
    """The three-field ProductVersion of the installer for a four-part version:
    "1.4.0.2" gives "1.4.2", "1.4.3.17" gives "1.4.3017".

    Windows Installer compares only the first three fields of a product
    version, so a release that raises only the fourth would not replace the one
    before it. The fourth field therefore goes into the third, as its last
    three decimal digits, and every four-part version this can map orders the
    same way as its ProductVersion. Windows Installer allows at most 255 for
    the first two fields and 65535 for the third; a version beyond that, or
    with a fourth field above 999, is refused rather than mis-ordered.
    """
    fields = version.split(".")
    if len(fields) != 4 or not all(field.isdigit() for field in fields):
        raise ValueError(f"not a four-part version: {version!r}")
    major, minor, patch, build = map(int, fields)
    third = patch * 1000 + build
    if major > 255 or minor > 255 or build > 999 or third > 65535:
        raise ValueError(f"version {version} has no installer version: the first two fields "
                         "go up to 255, the fourth to 999, the third up to 65 (65.535)")
    return f"{major}.{minor}.{third}"


def archive_time():
    """The one date every zip entry carries."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        try:
            last_commit = subprocess.run(["git", "-C", str(SOURCE_DIR), "log", "-1", "--format=%ct"],
                                         capture_output=True, text=True)
            epoch = last_commit.stdout.strip() if last_commit.returncode == 0 else ""
        except OSError:  # no git: a source tree from an archive
            epoch = ""
    # Zip dates start in 1980.
    seconds = max(int(epoch or 0), 315532800)
    return time.gmtime(seconds)[:6]


def write_zip(path, bin_dir, version):
    stamp = archive_time()
    entries = [(name, (bin_dir / name).read_bytes()) for name in EXECUTABLES]
    # Windows users read it in Notepad: CRLF line ends.
    entries.append(("README.txt", README.format(version=version).replace("\n", "\r\n").encode()))
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS attributes, the same on any build machine
            info.external_attr = 0
            archive.writestr(info, data, compresslevel=9)


# What an older package says when a newer Orvix is installed.
OLDER_REFUSED = ("A newer version of Orvix is already installed, so this older version was not "
                 "installed. To go back to it, uninstall Orvix first.")

# The value the full build's "Start with Windows" writes, and the command that
# removes it.
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
RUN_VALUE = "Orvix"
REMOVE_RUN_VALUE = f'"[System64Folder]reg.exe" delete "{RUN_KEY}" /v {RUN_VALUE} /f'

# What wixl cannot write, added to its package with msibuild:
# - a search for the local programs folder before the install, and the
#   condition that installs the ProgramsFolder component (whose uninstall
#   removes that folder) only when the install makes the folder, or when the
#   Orvix being updated made it;
# - the refusal of an older package as an action of its own, just after the
#   newer product is found: unlike the launch condition, it reaches the log of
#   a silent install under Wine too (its action text says why);
# - the removal of the Run value that starts the full build with Windows, on
#   an uninstall but not on the one an update makes of the older version. It
#   is the user's choice, not a row of the Registry table (which would write it
#   at install), and wixl's RemoveRegistryKey would take the whole Run key: so
#   reg.exe removes the one value (type 34, an executable in a folder, + 64 to
#   go on when there is no value to remove, + 1024 to run in the script, as
#   the user), the one of the 64-bit system folder: SysWOW64 may have none.
MSI_QUERIES = (
    "CREATE TABLE `DrLocator` (`Signature_` CHAR(72) NOT NULL, `Parent` CHAR(72), "
    "`Path` CHAR(255), `Depth` SHORT PRIMARY KEY `Signature_`, `Parent`, `Path`)",
    "INSERT INTO `DrLocator` (`Signature_`, `Parent`, `Path`, `Depth`) "
    "VALUES ('ProgramsFolderSearch', '', '[LocalAppDataFolder]Programs', 0)",
    "INSERT INTO `AppSearch` (`Property`, `Signature_`) "
    "VALUES ('PROGRAMSFOLDERFOUND', 'ProgramsFolderSearch')",
    "UPDATE `Component` SET `Condition` = 'NOT PROGRAMSFOLDERFOUND OR PROGRAMSFOLDERMADE' "
    "WHERE `Component` = 'ProgramsFolder'",
    # Type 19: ends the install with an error that shows this text.
    "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
    f"VALUES ('RefuseOlderVersion', 19, '', '{OLDER_REFUSED}')",
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) "
    "VALUES ('RefuseOlderVersion', 'WIX_DOWNGRADE_DETECTED', 26)",
    "CREATE TABLE `ActionText` (`Action` CHAR(72) NOT NULL, `Description` LONGCHAR LOCALIZABLE, "
    "`Template` LONGCHAR LOCALIZABLE PRIMARY KEY `Action`)",
    "INSERT INTO `ActionText` (`Action`, `Description`) "
    f"VALUES ('RefuseOlderVersion', '{OLDER_REFUSED}')",
    "INSERT INTO `Directory` (`Directory`, `Directory_Parent`, `DefaultDir`) "
    "VALUES ('System64Folder', 'TARGETDIR', '.')",
    "INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) "
    f"VALUES ('RemoveStartWithWindows', 1122, 'System64Folder', '{REMOVE_RUN_VALUE}')",
    # Just after the package's own registry values go.
    "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) "
    "VALUES ('RemoveStartWithWindows', 'REMOVE~=\"ALL\" AND NOT UPGRADINGPRODUCTCODE', 2610)",
)


def write_msi(path, bin_dir, version):
    product_code = uuid.uuid5(PRODUCT_NAMESPACE, f"Orvix {version}")
    # wixl takes the files' sources relative to its working directory only.
    subprocess.run(["wixl", "--arch", "x64", "--output", str(path),
                    "--define", f"Version={version}",
                    "--define", f"ProductVersion={msi_product_version(version)}",
                    "--define", f"ProductCode={str(product_code).upper()}",
                    "--define", f"OlderRefused={OLDER_REFUSED}",
                    str(SOURCE_DIR / "tools" / "installer.wxs")], cwd=bin_dir, check=True)
    queries = [argument for query in MSI_QUERIES for argument in ("-q", query)]
    subprocess.run(["msibuild", str(path), *queries], check=True)


def write_checksums(path, packages):
    """SHA256SUMS in the format sha256sum -c reads: hash, two spaces, file name."""
    lines = [f"{hashlib.sha256(package.read_bytes()).hexdigest()}  {package.name}\n"
             for package in sorted(packages, key=lambda package: package.name)]
    path.write_text("".join(lines))


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    bin_dir = Path(sys.argv[1]).resolve() / "bin"
    out_dir = Path(sys.argv[2] if len(sys.argv) == 3 else SOURCE_DIR / "dist").resolve()
    missing = [name for name in EXECUTABLES if not (bin_dir / name).is_file()]
    if missing:
        raise SystemExit(f"make_dist: {', '.join(missing)} missing from {bin_dir}; build first")
    version = read_version()
    try:
        msi_product_version(version)
    except ValueError as error:
        raise SystemExit(f"make_dist: {error}")
    out_dir.mkdir(parents=True, exist_ok=True)
    # Written beside and renamed, so a failed run leaves no half package.
    packages = []
    for suffix, write in (("zip", write_zip), ("msi", write_msi)):
        package = out_dir / f"Orvix-{version}-win64.{suffix}"
        with tempfile.TemporaryDirectory(dir=out_dir) as scratch:
            partial = Path(scratch) / package.name
            write(partial, bin_dir, version)
            partial.replace(package)
        packages.append(package)
        print(package)
    checksums = out_dir / "SHA256SUMS"
    with tempfile.TemporaryDirectory(dir=out_dir) as scratch:
        partial = Path(scratch) / checksums.name
        write_checksums(partial, packages)
        partial.replace(checksums)
    print(checksums)


if __name__ == "__main__":
    main()
