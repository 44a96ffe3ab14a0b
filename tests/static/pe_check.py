#!/usr/bin/env python3
"""Checks the built executables' PE headers: ASLR with high-entropy addresses
and NX, and exactly the expected system DLLs imported, with no function that
loads a library or looks up code by name; the application manifest and the
version resource they carry; and that they are reproducible: no time stamp
and no path of the build machine inside.

Usage: pe_check.py BIN_DIR
"""
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

BIN = Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin").resolve()
SOURCE_DIR = Path(__file__).resolve().parents[2]
EXECUTABLES = ("Orvix.exe", "OrvixPlain.exe")

DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT = 0x40, 0x20, 0x100
RT_VERSION, RT_MANIFEST = 16, 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1
SUPPORTED_OS = {
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
SYSTEM = {"KERNEL32.dll", "USER32.dll", "GDI32.dll", "msvcrt.dll"}
# The keys' accessible objects, and the only functions they take from each.
ACCESSIBILITY = {
    "OLEACC.dll": {"CreateStdAccessibleObject", "LresultFromObject"},
    "OLEAUT32.dll": {"SysAllocString", "VariantInit", "DispInvoke"},
    "ole32.dll": {"CoInitializeEx", "CoUninitialize"},
}
REGISTRY = {"RegOpenKeyExW", "RegQueryValueExW", "RegCreateKeyExW", "RegSetValueExW",
            "RegDeleteValueW", "RegCloseKey"}
# Whether the program in front takes the keys: its token and the keypad's own.
TOKENS = {"OpenProcessToken", "GetTokenInformation", "GetSidSubAuthority",
          "GetSidSubAuthorityCount"}
LOADERS = {"LoadLibraryA", "LoadLibraryW", "LoadLibraryExA", "LoadLibraryExW",
           "GetProcAddress", "LdrLoadDll", "CreateProcessA", "CreateProcessW",
           "ShellExecuteW", "WinExec"}
# The per-monitor DPI functions of Windows 8.1 and 10. The programs run on
# Windows 10 from version 1607 and ask only their window's own DPI, and size
# the Settings box's frame for it (both of 1607): any other of these would
# need a later version or do what the manifest already does.
DPI_FUNCTIONS = {"GetDpiForWindow", "GetDpiForSystem", "GetDpiForMonitor",
                 "GetSystemMetricsForDpi", "AdjustWindowRectExForDpi",
                 "SetProcessDpiAwarenessContext", "SetThreadDpiAwarenessContext",
                 "SetProcessDpiAwareness", "EnableNonClientDpiScaling",
                 "GetDpiForShellUIComponent", "GetDpiFromDpiAwarenessContext",
                 "GetAwarenessFromDpiAwarenessContext", "GetWindowDpiAwarenessContext"}
DPI_IMPORTED = {"GetDpiForWindow", "AdjustWindowRectExForDpi"}


class Pe:
    def __init__(self, path):
        self.data = path.read_bytes()
        d = self.data
        assert d[:2] == b"MZ"
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        assert d[pe:pe + 4] == b"PE\0\0"
        sections = struct.unpack_from("<H", d, pe + 6)[0]
        optional_size = struct.unpack_from("<H", d, pe + 20)[0]
        self.time_stamp = struct.unpack_from("<I", d, pe + 8)[0]
        opt = pe + 24
        assert struct.unpack_from("<H", d, opt)[0] == 0x20B, "PE32+ (x86-64)"
        self.subsystem, self.characteristics = struct.unpack_from("<HH", d, opt + 68)
        self.import_rva = struct.unpack_from("<I", d, opt + 112 + 8)[0]
        self.resource_rva = struct.unpack_from("<I", d, opt + 112 + 16)[0]
        self.debug_rva, self.debug_size = struct.unpack_from("<II", d, opt + 112 + 48)
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            vsize, va, rawsize, raw = struct.unpack_from("<IIII", d, table + 40 * i + 8)
            self.sections.append((va, max(vsize, rawsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return rva - va + raw
        raise ValueError(hex(rva))

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode()

    def imports(self):
        result = {}
        at = self.offset(self.import_rva)
        while True:
            lookup, _, _, name, thunks = struct.unpack_from("<IIIII", self.data, at)
            if name == 0:
                return result
            functions = []
            entry = self.offset(lookup or thunks)
            while True:
                value = struct.unpack_from("<Q", self.data, entry)[0]
                if value == 0:
                    break
                if not value & (1 << 63):
                    functions.append(self.string((value & 0x7FFFFFFF) + 2))
                entry += 8
            result[self.string(name)] = functions
            at += 20

    def resources(self):
        """Every resource as {(type, name, language): bytes}, with the time stamps of
        the resource directories, which a reproducible build leaves at 0."""
        base = self.offset(self.resource_rva)
        found, stamps = {}, []

        def walk(table, path):
            stamps.append(struct.unpack_from("<I", self.data, base + table + 4)[0])
            named, numbered = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                key = key if not key & 0x80000000 else f"name@{key & 0x7FFFFFFF:x}"
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, path + (key,))
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    start = self.offset(rva)
                    found[path + (key,)] = self.data[start:start + size]

        walk(0, ())
        return found, stamps

    def resource(self, kind, number):
        matches = [data for (k, n, _), data in self.resources()[0].items()
                   if (k, n) == (kind, number)]
        return matches[0] if len(matches) == 1 else None

    def debug_time_stamps(self):
        """The time stamps of the debug directory's entries (none when stripped)."""
        if not self.debug_rva:
            return []
        at = self.offset(self.debug_rva)
        return [struct.unpack_from("<I", self.data, at + 28 * i + 4)[0]
                for i in range(self.debug_size // 28)]


class Executables(unittest.TestCase):
    def check(self, name, expected_dlls):
        pe = Pe(BIN / name)
        self.assertEqual(pe.subsystem, 2, "a GUI program")
        for flag, what in ((DYNAMIC_BASE, "ASLR"), (HIGH_ENTROPY_VA, "high-entropy ASLR"),
                           (NX_COMPAT, "NX")):
            self.assertTrue(pe.characteristics & flag, f"{name}: {what} off")
        imports = pe.imports()
        self.assertEqual({dll.upper() for dll in imports}, {dll.upper() for dll in expected_dlls})
        called = {f for functions in imports.values() for f in functions}
        self.assertFalse(called & LOADERS, f"{name} loads code by name")
        upper = {dll.upper(): functions for dll, functions in imports.items()}
        for dll, allowed in ACCESSIBILITY.items():
            self.assertLessEqual(set(upper[dll.upper()]), allowed, f"{name}: {dll}")
        self.assertEqual(called & DPI_FUNCTIONS, DPI_IMPORTED, f"{name}: DPI functions")
        return imports

    def test_full_build(self):
        imports = self.check("Orvix.exe", SYSTEM | set(ACCESSIBILITY) | {"ADVAPI32.dll"})
        called = set(imports["ADVAPI32.dll"])
        self.assertTrue(called <= REGISTRY | TOKENS, called)
        self.assertTrue(TOKENS <= called, called)

    def test_plain_build_reads_tokens_and_never_touches_the_registry(self):
        imports = self.check("OrvixPlain.exe", SYSTEM | set(ACCESSIBILITY) | {"ADVAPI32.dll"})
        self.assertEqual(set(imports["ADVAPI32.dll"]), TOKENS)


def version_header():
    text = (SOURCE_DIR / "res" / "version.h").read_text()
    return tuple(int(re.search(rf"^#define ORVIX_VERSION_{part} (\d+)$", text, re.M).group(1))
                 for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))


class Resources(unittest.TestCase):
    def test_full_build_carries_the_version_of_the_header(self):
        block = Pe(BIN / "Orvix.exe").resource(RT_VERSION, 1)
        self.assertIsNotNone(block, "no version resource")
        fixed = block.index(struct.pack("<I", 0xFEEF04BD))
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", block, fixed + 8)
        version = version_header()
        expected = (version[0] << 16 | version[1], version[2] << 16 | version[3])
        self.assertEqual((file_ms, file_ls), expected)
        self.assertEqual((product_ms, product_ls), expected)
        text = ", ".join(map(str, version)).encode("utf-16-le") + b"\0\0"
        # FileVersion and ProductVersion in both string tables.
        self.assertEqual(block.count(text), 4, f"the strings {text!r}")

    def test_plain_build_has_no_version_resource(self):
        self.assertIsNone(Pe(BIN / "OrvixPlain.exe").resource(RT_VERSION, 1))


class Manifest(unittest.TestCase):
    """Both builds carry the manifest of res/orvix.manifest as the process's own."""

    def manifest(self, name):
        data = Pe(BIN / name).resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
        self.assertIsNotNone(data, f"{name} has no application manifest")
        return data

    def test_both_builds_embed_the_manifest(self):
        source = (SOURCE_DIR / "res" / "orvix.manifest").read_bytes()
        for name in EXECUTABLES:
            with self.subTest(name):
                self.assertEqual(self.manifest(name), source)

    def test_manifest_says_as_invoker_windows_10_and_11_and_per_monitor_dpi_aware(self):
        for name in EXECUTABLES:
            with self.subTest(name):
                root = ElementTree.fromstring(self.manifest(name))
                levels = [(e.get("level"), e.get("uiAccess"))
                          for e in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
                self.assertEqual(levels, [("asInvoker", "false")])
                systems = {e.get("Id").lower() for e in root.iter(
                    "{urn:schemas-microsoft-com:compatibility.v1}supportedOS")}
                self.assertEqual(systems, set(SUPPORTED_OS),
                                 [SUPPORTED_OS.get(s, s) for s in systems ^ set(SUPPORTED_OS)])
                # The keypad scales its pixel art itself and must never be stretched by
                # the system: per-monitor aware, PerMonitorV2 first with PerMonitor as the
                # fallback of Windows 10 before 1703, and true/pm for 8.1 and older 10.
                settings = [(e.tag.rpartition("}")[2], (e.text or "").strip().lower())
                            for e in root.iter() if "WindowsSettings" in e.tag]
                self.assertEqual(settings, [("dpiAware", "true/pm"),
                                            ("dpiAwareness", "permonitorv2, permonitor")])
                namespaces = {e.tag.rpartition("}")[2]: e.tag.partition("}")[0][1:]
                              for e in root.iter() if "WindowsSettings" in e.tag}
                self.assertEqual(namespaces, {
                    "dpiAware": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                    "dpiAwareness": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"})


class Reproducible(unittest.TestCase):
    """Nothing of the time or the place of the build gets into the executables."""

    def test_no_time_stamp(self):
        for name in EXECUTABLES:
            with self.subTest(name):
                pe = Pe(BIN / name)
                self.assertEqual(pe.time_stamp, 0, "the file header's time stamp")
                self.assertEqual(set(pe.resources()[1]), {0}, "the resource directories' time stamps")
                self.assertEqual(set(pe.debug_time_stamps()) - {0}, set(), "debug directory")

    def test_no_build_path(self):
        places = {str(SOURCE_DIR), str(BIN.parent), str(BIN)}
        for name in EXECUTABLES:
            data = (BIN / name).read_bytes()
            for place in sorted(places):
                for encoding in ("utf-8", "utf-16-le"):
                    for spelling in (place, place.replace("/", "\\")):
                        with self.subTest(name, place=spelling, encoding=encoding):
                            self.assertFalse(spelling.encode(encoding) in data,
                                             f"{spelling} is written in {name}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
