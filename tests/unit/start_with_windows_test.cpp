// Whether Windows starts the keypad, by its Run value and the StartupApproved
// value that Task Manager's Disable writes beside it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/start_with_windows.h"

namespace {

const std::wstring PATH = L"C:\\Program Files\\Orvix\\Orvix.exe";

enum RunKind { RUN_MISSING, RUN_TEXT, RUN_EXPANDABLE, RUN_BINARY };

struct RunValue {
    RunKind kind;
    std::wstring text; // stored with its null, as RegSetValueEx is given it
};

struct Approved {
    bool present;
    DWORD type;
    std::vector<BYTE> bytes;
};

// As Task Manager writes them: a flag, three zero bytes, the time it was disabled (or zeros).
const Approved NO_ENTRY = {false, REG_NONE, {}};
const Approved ENABLED = {true, REG_BINARY, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const Approved ENABLED_6 = {true, REG_BINARY, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const Approved DISABLED = {true, REG_BINARY, {3, 0, 0, 0, 0x10, 0x7E, 0x2C, 0x5B, 0x9A, 0x4F, 0xDA, 0x01}};
const Approved DISABLED_7 = {true, REG_BINARY, {7, 0, 0, 0, 0x10, 0x7E, 0x2C, 0x5B, 0x9A, 0x4F, 0xDA, 0x01}};
const Approved DISABLED_SHORT = {true, REG_BINARY, {3}};
const Approved EMPTY = {true, REG_BINARY, {}};
const Approved NOT_BINARY = {true, REG_DWORD, {3, 0, 0, 0}};

TEST(StartupEnabled, TheRunValueMustNameThisProgramAndStartupApprovedNotDisableIt)
{
    const RunValue quoted = {RUN_TEXT, L"\"" + PATH + L"\""};
    const struct Row {
        const char *name;
        RunValue run;
        Approved approved;
        bool enabled;
    } rows[] = {
        {"this program, no entry", quoted, NO_ENTRY, true},
        {"this program, enabled", quoted, ENABLED, true},
        {"this program, enabled as 6", quoted, ENABLED_6, true},
        {"this program, disabled", quoted, DISABLED, false},
        {"this program, disabled as 7", quoted, DISABLED_7, false},
        {"this program, disabled in one byte", quoted, DISABLED_SHORT, false},
        {"this program, an empty entry", quoted, EMPTY, true},
        {"this program, an entry of another type", quoted, NOT_BINARY, true},
        {"unquoted", {RUN_TEXT, PATH}, NO_ENTRY, true},
        {"unquoted, disabled", {RUN_TEXT, PATH}, DISABLED, false},
        {"in other case", {RUN_TEXT, L"\"C:\\PROGRAM FILES\\ORVIX\\ORVIX.EXE\""}, ENABLED, true},
        {"with trailing nulls", {RUN_TEXT, quoted.text + std::wstring(3, L'\0')}, NO_ENTRY, true},
        {"no Run value, no entry", {RUN_MISSING, L""}, NO_ENTRY, false},
        {"no Run value, enabled", {RUN_MISSING, L""}, ENABLED, false},
        {"another copy's path", {RUN_TEXT, L"\"C:\\Other\\Orvix.exe\""}, ENABLED, false},
        {"with an argument", {RUN_TEXT, L"\"" + PATH + L"\" /min"}, NO_ENTRY, false},
        {"a quote only at the start", {RUN_TEXT, L"\"" + PATH}, NO_ENTRY, false},
        {"empty", {RUN_TEXT, L""}, NO_ENTRY, false},
        {"expandable text", {RUN_EXPANDABLE, quoted.text}, NO_ENTRY, false},
        {"binary", {RUN_BINARY, quoted.text}, NO_ENTRY, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        static const DWORD TYPES[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY};
        const StoredValue run = {
            row.run.kind != RUN_MISSING, TYPES[row.run.kind],
            reinterpret_cast<const BYTE *>(row.run.text.c_str()),
            static_cast<DWORD>((row.run.text.size() + 1) * sizeof(wchar_t))};
        const StoredValue approved = {row.approved.present, row.approved.type,
                                      row.approved.bytes.data(),
                                      static_cast<DWORD>(row.approved.bytes.size())};
        EXPECT_EQ(startupEnabled(run, approved, PATH.c_str(), static_cast<DWORD>(PATH.size())),
                  row.enabled);
    }
}

} // namespace
