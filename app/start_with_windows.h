// Start with Windows (full build only): the value "Orvix" under the user's Run
// key, holding this program's own path in quotes.
#pragma once

#include <windows.h>

constexpr const wchar_t *RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t *RUN_VALUE = L"Orvix";
// The longest path Windows knows, in characters.
constexpr DWORD LONGEST_PATH = 32767;

// This program's full path, however long, into path (capacity characters with
// the null); its length, or 0 when it cannot be had or does not fit.
DWORD programPath(wchar_t *path, DWORD capacity);

// True when the Run value is there and starts this program (its path, quoted
// or not, in any case). A value another copy of Orvix left, in another folder,
// reads as off: the menu shows the choice checked only when this program starts.
// Always false in the plain build.
bool startsWithWindows();

// On writes the value as this program's quoted path (REG_SZ), replacing
// whatever the value held; off removes the value, whatever it points at, and
// succeeds when it is not there. True on success. The plain build touches no
// registry: it returns false.
bool setStartWithWindows(bool on);
