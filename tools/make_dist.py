#!/usr/bin/env python3
"""make dist: the release packages of a build, for Windows users.

Writes into OUT_DIR (dist/ by default):
  Orvix-<version>-win64.zip  both executables and README.txt, nothing else;
  Orvix-<version>-win64.msi  a per-user Windows Installer package (wixl).

The version is the one in res/version.h, as in the version resource. The zip
is reproducible: fixed order, fixed dates (SOURCE_DATE_EPOCH, or else the time
of the last commit), fixed attributes.

Usage: make_dist.py BUILD_DIR [OUT_DIR]
"""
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
Orvix {version}: an on-screen numeric keypad for 64-bit Windows 7 to 11

Orvix.exe       The full build, titled "Orvane": animated, remembers where it
                was closed, and starts as a taskbar button.
OrvixPlain.exe  The plain build, titled "Orvix": a still keypad that always
                opens at (100, 100).

Nothing needs installing: start either program from this folder. The keypad
stays above every window and never takes the keyboard focus; a click on a key
types that key into the application you were working in. Drag the keypad by
any point between the keys. Only one keypad of either build runs at a time.

What it touches
- The full build reads and writes one registry value, its last position:
  HKEY_CURRENT_USER\\Software\\Velicor\\Keys, value Param. The plain build
  does not touch the registry.
- The clicked keys go as keystrokes to the window in front.
- Nothing else: it writes no files, uses no network and starts no programs.

How to uninstall
Close the keypad and delete this folder. The saved position stays in the
registry; to remove it too, run:  reg delete HKCU\\Software\\Velicor\\Keys /f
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


def write_msi(path, bin_dir, version):
    product_code = uuid.uuid5(PRODUCT_NAMESPACE, f"Orvix {version}")
    # wixl takes the files' sources relative to its working directory only.
    subprocess.run(["wixl", "--arch", "x64", "--output", str(path),
                    "--define", f"Version={version}",
                    "--define", f"ProductCode={str(product_code).upper()}",
                    str(SOURCE_DIR / "tools" / "installer.wxs")], cwd=bin_dir, check=True)


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    bin_dir = Path(sys.argv[1]).resolve() / "bin"
    out_dir = Path(sys.argv[2] if len(sys.argv) == 3 else SOURCE_DIR / "dist").resolve()
    missing = [name for name in EXECUTABLES if not (bin_dir / name).is_file()]
    if missing:
        raise SystemExit(f"make_dist: {', '.join(missing)} missing from {bin_dir}; build first")
    version = read_version()
    out_dir.mkdir(parents=True, exist_ok=True)
    # Written beside and renamed, so a failed run leaves no half package.
    for suffix, write in (("zip", write_zip), ("msi", write_msi)):
        package = out_dir / f"Orvix-{version}-win64.{suffix}"
        with tempfile.TemporaryDirectory(dir=out_dir) as scratch:
            partial = Path(scratch) / package.name
            write(partial, bin_dir, version)
            partial.replace(package)
        print(package)


if __name__ == "__main__":
    main()
