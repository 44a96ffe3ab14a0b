#!/usr/bin/env python3
"""Checks the built executables' PE headers: ASLR with high-entropy addresses
and NX, and exactly the expected system DLLs imported, with no function that
loads a library or looks up code by name.

Usage: pe_check.py BIN_DIR
"""
import struct
import sys
import unittest
from pathlib import Path

BIN = Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin")

DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT = 0x40, 0x20, 0x100
SYSTEM = {"KERNEL32.dll", "USER32.dll", "GDI32.dll", "msvcrt.dll"}
LOADERS = {"LoadLibraryA", "LoadLibraryW", "LoadLibraryExA", "LoadLibraryExW",
           "GetProcAddress", "LdrLoadDll", "CreateProcessA", "CreateProcessW",
           "ShellExecuteW", "WinExec"}


class Pe:
    def __init__(self, path):
        self.data = path.read_bytes()
        d = self.data
        assert d[:2] == b"MZ"
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        assert d[pe:pe + 4] == b"PE\0\0"
        sections = struct.unpack_from("<H", d, pe + 6)[0]
        optional_size = struct.unpack_from("<H", d, pe + 20)[0]
        opt = pe + 24
        assert struct.unpack_from("<H", d, opt)[0] == 0x20B, "PE32+ (x86-64)"
        self.subsystem, self.characteristics = struct.unpack_from("<HH", d, opt + 68)
        self.import_rva = struct.unpack_from("<I", d, opt + 112 + 8)[0]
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
        return imports

    def test_full_build(self):
        imports = self.check("Orvix.exe", SYSTEM | {"ADVAPI32.dll"})
        registry = {f for f in imports["ADVAPI32.dll"]}
        self.assertTrue(registry <= {"RegOpenKeyExW", "RegQueryValueExW", "RegCreateKeyExW",
                                     "RegSetValueExW", "RegCloseKey"}, registry)

    def test_plain_build_never_touches_the_registry(self):
        self.check("OrvixPlain.exe", SYSTEM)


if __name__ == "__main__":
    unittest.main(verbosity=2)
