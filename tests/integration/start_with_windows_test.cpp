// Start with Windows: the value "Orvix" under the real HKCU Run key, written,
// read back and removed (full build only; the plain build touches nothing).
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/start_with_windows.h"
#include "keys/build_settings.h"

namespace {

// Checks the app's autostart functions against the registry itself: helpers plant or read the raw
// value, so the tests do not rely on the app's own reader to judge its writer. The fixture deletes
// the value before and after each case, which lets a test start from "absent". ownPath() supplies
// the expected path independently of programPath(), which has its own buffer test. The build
// setting then selects either the tests of the working switch or the single one where both calls
// must refuse.
const wchar_t *const RUN_KEY_PATH = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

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

// The lane's prefix outlives the case: no value is left for the next one.
class StartWithWindows : public ::testing::Test {
  protected:
    void SetUp() override { deleteRun(); }
    void TearDown() override { deleteRun(); }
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
    // Off removes by name, whatever path is stored, even though this value would not read as on.
    EXPECT_TRUE(setStartWithWindows(false));
    EXPECT_FALSE(readRun().present);
}

#else

TEST_F(StartWithWindows, PlainBuildNeitherOffersNorWritesIt)
{
    EXPECT_FALSE(setStartWithWindows(true));
    EXPECT_FALSE(readRun().present);
    // Planted by the test, since the plain build will not write it; the full build would read this
    // text as on.
    writeRunText(L"\"" + ownPath() + L"\"");
    EXPECT_FALSE(startsWithWindows());
    EXPECT_FALSE(setStartWithWindows(false));
    EXPECT_TRUE(readRun().present) << "the plain build removed the value";
}

#endif

} // namespace
