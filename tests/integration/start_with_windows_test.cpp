// Start with Windows: the value "Orvix" under the real HKCU Run key, written,
// read back and removed, and its entry under StartupApproved\Run, which Task
// Manager's Disable writes (full build only; the plain build touches nothing).
#include <windows.h>

#include <string>
#include <vector>

#include "keypad_fixture.h"

#include "app/settings.h"
#include "app/start_with_windows.h"
#include "keys/build_settings.h"
#include "res/resource_ids.h"

namespace {

const wchar_t *const RUN_KEY_PATH = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t *const APPROVED_KEY_PATH =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// As Task Manager writes them: a flag, three zero bytes, the time of a disable or zeros.
const std::vector<BYTE> ENABLED = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<BYTE> DISABLED = {3, 0, 0, 0, 0x10, 0x7E, 0x2C, 0x5B, 0x9A, 0x4F, 0xDA, 0x01};

// This program's path, asked here with a buffer that always fits.
std::wstring ownPath()
{
    std::wstring path(40000, L'\0');
    // The returned length excludes the terminating null, so the resize leaves just the path; a
    // failed call returns 0 and gives an empty string.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// The other fields describe a stored value only when present is true; a missing key and a failed
// query both leave it false.
struct RunValue {
    bool present = false;
    DWORD type = 0;
    std::wstring text; // as stored, up to the first null
    DWORD size = 0;    // in bytes, as stored
};

RunValue readRun()
{
    RunValue value;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY_PATH, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    std::wstring data(40000, L'\0');
    // In and out: the query takes the buffer's capacity in bytes here and replaces it with the
    // stored size.
    value.size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    value.present =
        RegQueryValueExW(key, L"Orvix", nullptr, &value.type, reinterpret_cast<BYTE *>(data.data()),
                         &value.size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (value.present)
        value.text = data.c_str();
    return value;
}

void writeRun(DWORD type, const void *data, DWORD size)
{
    HKEY key;
    // Creating opens the key if it exists, so this also works where nothing has made it yet. A
    // fatal failure leaves only this helper, not the test that called it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY_PATH, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Not fatal, so that the key is still closed after a failed write.
    EXPECT_EQ(RegSetValueExW(key, L"Orvix", 0, type, static_cast<const BYTE *>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void writeRunText(const std::wstring &text)
{
    // The size counts the terminating null: empty text is stored as one null character, not as
    // zero bytes.
    writeRun(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// An absent key or value is fine: the results are ignored, so this can run before and after any
// case.
void deleteRun()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY_PATH, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"Orvix");
        RegCloseKey(key);
    }
}

// What Task Manager's Enable or Disable leaves under StartupApproved\Run.
void writeApproved(const std::vector<BYTE> &bytes)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, APPROVED_KEY_PATH, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"Orvix", 0, REG_BINARY, bytes.data(),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The entry's bytes; false when there is none.
bool readApproved(std::vector<BYTE> &bytes)
{
    bytes.assign(64, 0);
    DWORD size = static_cast<DWORD>(bytes.size());
    if (RegGetValueW(HKEY_CURRENT_USER, APPROVED_KEY_PATH, L"Orvix", RRF_RT_ANY, nullptr,
                     bytes.data(), &size) != ERROR_SUCCESS)
        return false;
    bytes.resize(size);
    return true;
}

bool approvedPresent()
{
    std::vector<BYTE> bytes;
    return readApproved(bytes);
}

void deleteApproved() { RegDeleteKeyValueW(HKEY_CURRENT_USER, APPROVED_KEY_PATH, L"Orvix"); }

// The lane's prefix outlives the case: no value is left for the next one.
class StartWithWindows : public ::testing::Test {
  protected:
    void SetUp() override
    {
        deleteRun();
        deleteApproved();
    }
    void TearDown() override
    {
        deleteRun();
        deleteApproved();
    }
};

// The whole path or nothing: never one cut to the buffer.
TEST_F(StartWithWindows, ProgramPathIsWholeOrNothing)
{
    const std::wstring path = ownPath();
    // More than 8 characters guarantees that the capacities 1 and 4 below are too small.
    ASSERT_GT(path.size(), 8u);
    // One more for the null: a path of 20 characters needs 21, so 20 must give 0 and 21 must give
    // 20.
    const DWORD fits = static_cast<DWORD>(path.size()) + 1;
    for (DWORD capacity : {DWORD(1), DWORD(4), fits - 1, fits, DWORD(LONGEST_PATH + 1)}) {
        SCOPED_TRACE(capacity);
        std::vector<wchar_t> buffer(capacity, L'x');
        const DWORD length = programPath(buffer.data(), capacity);
        if (capacity < fits) {
            EXPECT_EQ(length, 0u);
        } else {
            ASSERT_EQ(length, path.size());
            EXPECT_EQ(std::wstring(buffer.data(), length), path);
        }
    }
}

#ifndef ORVIX_PLAIN_BUILD

TEST_F(StartWithWindows, OnWritesTheQuotedPathAsTextAndOffRemovesIt)
{
    const std::wstring quoted = L"\"" + ownPath() + L"\"";
    EXPECT_FALSE(startsWithWindows());

    ASSERT_TRUE(setStartWithWindows(true));
    RunValue value = readRun();
    ASSERT_TRUE(value.present);
    EXPECT_EQ(value.type, DWORD(REG_SZ));
    EXPECT_EQ(value.text, quoted);
    // In bytes: 22 characters with the quotes are stored as 46.
    EXPECT_EQ(value.size, (quoted.size() + 1) * sizeof(wchar_t)) << "the terminating null";
    EXPECT_TRUE(startsWithWindows());
    // Twice on is still one value, the same.
    ASSERT_TRUE(setStartWithWindows(true));
    EXPECT_EQ(readRun().text, quoted);

    ASSERT_TRUE(setStartWithWindows(false));
    EXPECT_FALSE(readRun().present);
    EXPECT_FALSE(startsWithWindows());
}

TEST_F(StartWithWindows, OnlyAValueThatStartsThisProgramReadsAsOnAndOnReplacesAnyOther)
{
    const std::wstring path = ownPath();
    std::wstring upper = path;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    // Keeps the trailing backslash, so a file name can be appended directly.
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
    const struct Row {
        const char *name;
        std::wstring text;
        bool on;
    } rows[] = {
        {"this program, quoted", L"\"" + path + L"\"", true},
        {"this program, unquoted", path, true},
        {"this program, in other case", L"\"" + upper + L"\"", true},
        {"another copy's path", L"\"C:\\Other Folder\\Orvix.exe\"", false},
        {"another program beside it", L"\"" + folder + L"OrvixPlain.exe\"", false},
        {"this program with an argument", L"\"" + path + L"\" /min", false},
        {"a quote only at the start", L"\"" + path, false},
        {"empty", L"", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        writeRunText(row.text);
        // Read before switching on, which overwrites the row's text.
        EXPECT_EQ(startsWithWindows(), row.on);
        ASSERT_TRUE(setStartWithWindows(true));
        // Even a value that already reads as on is rewritten: the unquoted path gains its quotes.
        EXPECT_EQ(readRun().text, L"\"" + path + L"\"");
        EXPECT_TRUE(startsWithWindows());
    }
}

TEST_F(StartWithWindows, ThisPathStoredAsAnotherTypeReadsAsOff)
{
    const std::wstring quoted = L"\"" + ownPath() + L"\"";
    const DWORD size = static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t));
    // The bytes are those of a valid entry, so only the type can make it read as off.
    for (DWORD type : {DWORD(REG_BINARY), DWORD(REG_MULTI_SZ)}) {
        SCOPED_TRACE(type);
        writeRun(type, quoted.c_str(), size);
        EXPECT_FALSE(startsWithWindows());
    }
}

TEST_F(StartWithWindows, OffSucceedsWhenAbsentAndRemovesAnotherCopysValue)
{
    ASSERT_FALSE(readRun().present);
    EXPECT_TRUE(setStartWithWindows(false));
    EXPECT_FALSE(readRun().present);

    writeRunText(L"\"C:\\Other Folder\\Orvix.exe\"");
    EXPECT_TRUE(setStartWithWindows(false));
    EXPECT_FALSE(readRun().present);
}

// Task Manager's Disable leaves the Run value and marks it disabled beside
// it: that reads as off. On enables it again, as its Enable would; off and on
// too, which once wrote the Run value back and left it disabled.
TEST_F(StartWithWindows, DisabledInStartupApprovedReadsAsOffAndOnEnablesIt)
{
    const std::wstring quoted = L"\"" + ownPath() + L"\"";
    const struct Row {
        const char *name;
        std::vector<BYTE> approved;
        bool on;
        bool offFirst; // turned off before it is turned on
    } rows[] = {
        {"enabled by Task Manager", ENABLED, true, false},
        {"enabled as 6", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, false},
        {"disabled by Task Manager", DISABLED, false, false},
        {"disabled, then off and on", DISABLED, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        writeRunText(quoted);
        writeApproved(row.approved);
        EXPECT_EQ(startsWithWindows(), row.on);
        if (row.offFirst) {
            ASSERT_TRUE(setStartWithWindows(false));
            EXPECT_FALSE(startsWithWindows());
        }
        ASSERT_TRUE(setStartWithWindows(true));
        EXPECT_TRUE(startsWithWindows());
        EXPECT_EQ(readRun().text, quoted);
        std::vector<BYTE> left;
        if (readApproved(left)) {
            EXPECT_EQ(left[0] & 1, 0) << "still disabled";
        }
    }
}

TEST_F(StartWithWindows, OffDeletesTheRunValueAndItsStartupApprovedEntry)
{
    for (const std::vector<BYTE> &approved : {ENABLED, DISABLED}) {
        SCOPED_TRACE(approved[0]);
        writeRunText(L"\"" + ownPath() + L"\"");
        writeApproved(approved);
        ASSERT_TRUE(setStartWithWindows(false));
        EXPECT_FALSE(readRun().present);
        EXPECT_FALSE(approvedPresent());
        EXPECT_FALSE(startsWithWindows());
    }
}

// Another program's entries beside the keypad's, in both keys, as Task
// Manager lists them: on and off touch none of them.
TEST_F(StartWithWindows, OnAndOffLeaveOtherProgramsEntriesAlone)
{
    const wchar_t *const other = L"Orvix Neighbour";
    const std::wstring otherRun = L"\"C:\\Other\\other.exe\" /quiet";
    for (const wchar_t *path : {RUN_KEY_PATH, APPROVED_KEY_PATH}) {
        const bool run = path == RUN_KEY_PATH;
        ASSERT_EQ(
            RegSetKeyValueW(HKEY_CURRENT_USER, path, other, run ? REG_SZ : REG_BINARY,
                            run ? static_cast<const void *>(otherRun.c_str()) : DISABLED.data(),
                            run ? static_cast<DWORD>((otherRun.size() + 1) * sizeof(wchar_t))
                                : static_cast<DWORD>(DISABLED.size())),
            ERROR_SUCCESS);
    }
    writeApproved(DISABLED);
    for (const bool on : {true, false, true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        ASSERT_TRUE(setStartWithWindows(on));
        wchar_t text[64] = {};
        DWORD size = sizeof text;
        EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, RUN_KEY_PATH, other, RRF_RT_REG_SZ, nullptr, text,
                               &size),
                  ERROR_SUCCESS)
            << "the other program's Run value is gone";
        EXPECT_EQ(std::wstring(text), otherRun);
        BYTE bytes[32] = {};
        size = sizeof bytes;
        EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, APPROVED_KEY_PATH, other, RRF_RT_REG_BINARY,
                               nullptr, bytes, &size),
                  ERROR_SUCCESS)
            << "the other program's StartupApproved entry is gone";
        EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), DISABLED) << "its entry was rewritten";
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN_KEY_PATH, other);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, APPROVED_KEY_PATH, other);
}

// The choice as a running keypad shows it, while the user changes it
// elsewhere: the menu and the box show it as it is, and the next choice turns
// over what holds then.
class StartWithWindowsKeypad : public KeypadTest {
  protected:
    void SetUp() override
    {
        deleteRun();
        deleteApproved();
        KeypadTest::SetUp();
    }
    void TearDown() override
    {
        KeypadTest::TearDown();
        deleteRun();
        deleteApproved();
    }

    void choose() { SendMessageW(keypad, WM_SYSCOMMAND, STARTCMD, 0); }

    // Whether the item is checked in the window menu while the menu is open.
    bool checkedInTheMenu()
    {
        bool checked = false;
        bool shown = false;
        {
            TimedSteps steps({
                [&] {
                    shown = FindWindowW(L"#32768", nullptr) != nullptr;
                    checked = (GetMenuState(GetSystemMenu(keypad, FALSE), STARTCMD,
                                            MF_BYCOMMAND) &
                               MF_CHECKED) != 0;
                },
                [] { EndMenu(); },
            });
            // As a right-click on the body opens it.
            SendMessageW(keypad, WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(1200, 400));
            pumpUntil([&] { return steps.done(); }, 2000);
        }
        EXPECT_TRUE(shown) << "the window menu did not open";
        return checked;
    }

    // Whether the box's button is checked as the box opens.
    bool checkedInTheBox()
    {
        bool checked = false;
        DialogWatcher watcher([&](HWND box) {
            checked = SendMessageW(GetDlgItem(box, STARTCMD), BM_GETCHECK, 0, 0) == BST_CHECKED;
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        SendMessageW(keypad, WM_SYSCOMMAND, SETTINGSCMD_BOX, 0);
        EXPECT_TRUE(watcher.sawDialog()) << "the Settings box did not open";
        pumpUntil([] { return !findThreadDialog(); }, 5000);
        return checked;
    }
};

TEST_F(StartWithWindowsKeypad, AChangeMadeElsewhereIsSeenAndTheNextChoiceTurnsItOver)
{
    const std::wstring quoted = L"\"" + ownPath() + L"\"";
    makeKeypad();
    choose();
    ASSERT_TRUE(startsWithWindows());
    EXPECT_TRUE(checkedInTheMenu());

    // Disabled in Task Manager: the menu shows it off, and the choice turns it on.
    writeApproved(DISABLED);
    EXPECT_FALSE(checkedInTheMenu());
    choose();
    EXPECT_TRUE(startsWithWindows()) << "the choice turned it off, as it was shown before";
    EXPECT_EQ(readRun().text, quoted);

    // Its Run value deleted by another program: the box shows it off, and the
    // choice turns it on.
    deleteRun();
    EXPECT_FALSE(checkedInTheBox());
    choose();
    EXPECT_TRUE(startsWithWindows());
    EXPECT_TRUE(checkedInTheBox());

    // Turned on again elsewhere after the keypad turned it off: a command, with
    // nothing shown, turns it off; the menu then shows it on once more.
    choose();
    ASSERT_FALSE(startsWithWindows());
    writeRunText(quoted);
    choose();
    EXPECT_FALSE(readRun().present) << "the command turned it on, as it was before";
    writeRunText(quoted);
    EXPECT_TRUE(checkedInTheMenu());
}

#else

TEST_F(StartWithWindows, PlainBuildNeitherOffersNorWritesIt)
{
    EXPECT_FALSE(setStartWithWindows(true));
    EXPECT_FALSE(readRun().present);
    writeRunText(L"\"" + ownPath() + L"\"");
    writeApproved(DISABLED);
    EXPECT_FALSE(startsWithWindows());
    EXPECT_FALSE(setStartWithWindows(false));
    EXPECT_TRUE(readRun().present) << "the plain build removed the value";
    EXPECT_TRUE(approvedPresent()) << "the plain build removed the StartupApproved entry";
}

#endif

} // namespace
