// Start with Windows (full build only): the value "Orvix" under the user's Run
// key, holding this program's own path in quotes, and not disabled by the
// value of the same name under StartupApproved\Run, which Task Manager's and
// Settings' Disable write while they leave the Run value in place.
#pragma once

#include <windows.h>

constexpr const wchar_t *RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t *RUN_VALUE = L"Orvix";
constexpr const wchar_t *STARTUP_APPROVED_KEY =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// The longest path Windows knows, in characters.
constexpr DWORD LONGEST_PATH = 32767;

// This program's full path, however long, into path (capacity characters with
// the null); its length, or 0 when it cannot be had or does not fit.
DWORD programPath(wchar_t *path, DWORD capacity);

// A registry value as it was read: whether it is there, its type and its bytes.
struct StoredValue {
    bool present;
    DWORD type;
    const BYTE *data;
    DWORD size; // in bytes
};

// Whether Windows starts this program (path, length characters) at logon, by
// the two values it goes by. The Run value must be text that names this
// program (its path, quoted or not, in any case, trailing nulls aside). The
// StartupApproved value may be missing; if it is there, a REG_BINARY whose
// first byte is odd (3: disabled, with the time of it) keeps the program from
// starting, and any other (2 or 6: enabled) lets it start.
bool startupEnabled(const StoredValue &run, const StoredValue &approved, const wchar_t *path,
                    DWORD length);

// Whether Windows starts this program now, as both values say, read afresh.
// A value another copy of Orvix left, in another folder, reads as off: the
// menu shows the choice checked only when this program starts. Always false
// in the plain build.
bool startsWithWindows();

// On writes the Run value as this program's quoted path (REG_SZ), replacing
// whatever it held, and deletes a StartupApproved value, which could disable
// it; off deletes both, whatever they hold, and succeeds when they are not
// there. True on success. The plain build touches no registry: it returns
// false.
bool setStartWithWindows(bool on);
