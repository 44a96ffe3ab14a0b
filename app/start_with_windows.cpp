#include "app/start_with_windows.h"

#include "keys/build_settings.h"

namespace {

// Room for the longest path in quotes, and the null. Static: a value this
// long would be a burden on the stack, and only the keypad's thread comes here.
constexpr DWORD RUN_TEXT_CAPACITY = LONGEST_PATH + 3;
wchar_t runText[RUN_TEXT_CAPACITY];
wchar_t ownPath[LONGEST_PATH + 1];

// Task Manager writes 12 bytes: a flag and the time it was disabled.
BYTE approvedData[32];

// The value under the key into data (size bytes at most); one too long to
// fit, or that cannot be read, reads as missing.
StoredValue readValue(const wchar_t *keyName, BYTE *data, DWORD size)
{
    StoredValue value = {false, REG_NONE, data, 0};
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    value.size = size;
    value.present =
        RegQueryValueExW(key, RUN_VALUE, nullptr, &value.type, data, &value.size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!value.present)
        value.size = 0;
    return value;
}

bool writeRunValue(const wchar_t *text, DWORD length)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result =
        RegSetValueExW(key, RUN_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                       (length + 1) * static_cast<DWORD>(sizeof(wchar_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool deleteValue(const wchar_t *keyName)
{
    HKEY key;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_SET_VALUE, &key);
    if (result == ERROR_SUCCESS) {
        result = RegDeleteValueW(key, RUN_VALUE);
        RegCloseKey(key);
    }
    // No key or no value: already gone.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool namesProgram(const wchar_t *text, int length, const wchar_t *path, DWORD pathLength)
{
    // The stored text need not end in a null, or may end in several.
    while (length > 0 && text[length - 1] == L'\0')
        --length;
    if (length >= 2 && text[0] == L'"' && text[length - 1] == L'"') {
        ++text;
        length -= 2;
    }
    return CompareStringOrdinal(text, length, path, static_cast<int>(pathLength), TRUE) ==
           CSTR_EQUAL;
}

} // namespace

DWORD programPath(wchar_t *path, DWORD capacity)
{
    if (!path || capacity == 0)
        return 0;
    const DWORD length = GetModuleFileNameW(nullptr, path, capacity);
    // A path that does not fit comes back cut to the buffer's length.
    return length < capacity ? length : 0;
}

bool startupEnabled(const StoredValue &run, const StoredValue &approved, const wchar_t *path,
                    DWORD length)
{
    if (!run.present || run.type != REG_SZ || !run.data || !path || length == 0)
        return false;
    const bool disabled = approved.present && approved.type == REG_BINARY && approved.data &&
                          approved.size > 0 && (approved.data[0] & 1) != 0;
    return !disabled && namesProgram(reinterpret_cast<const wchar_t *>(run.data),
                                     static_cast<int>(run.size / sizeof(wchar_t)), path, length);
}

bool startsWithWindows()
{
    if constexpr (BUILD_OFFERS_START_WITH_WINDOWS) {
        const DWORD length = programPath(ownPath, ARRAYSIZE(ownPath));
        const StoredValue run =
            readValue(RUN_KEY, reinterpret_cast<BYTE *>(runText), sizeof runText);
        const StoredValue approved =
            readValue(STARTUP_APPROVED_KEY, approvedData, sizeof approvedData);
        return startupEnabled(run, approved, ownPath, length);
    }
    return false;
}

bool setStartWithWindows(bool on)
{
    if constexpr (BUILD_OFFERS_START_WITH_WINDOWS) {
        // Deleted rather than marked enabled: no entry at all is how Windows
        // lists a program it starts, and the keypad leaves nothing there.
        const bool approvedGone = deleteValue(STARTUP_APPROVED_KEY);
        if (!on)
            return deleteValue(RUN_KEY) && approvedGone;
        // Quoted, so a path with spaces starts as one program.
        runText[0] = L'"';
        const DWORD length = programPath(runText + 1, LONGEST_PATH + 1);
        if (length == 0)
            return false;
        runText[length + 1] = L'"';
        runText[length + 2] = L'\0';
        return writeRunValue(runText, length + 2) && approvedGone;
    }
    return false;
}
