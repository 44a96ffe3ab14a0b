#include "app/start_with_windows.h"

#include "keys/build_settings.h"

namespace {

// Room for the longest path in quotes, and the null. Static: a value this
// long would be a burden on the stack, and only the keypad's thread comes here.
constexpr DWORD RUN_TEXT_CAPACITY = LONGEST_PATH + 3;
wchar_t runText[RUN_TEXT_CAPACITY];
wchar_t ownPath[LONGEST_PATH + 1];

// The Run value's text into runText, without trailing nulls: its length, or
// -1 when it is missing, is not text or is longer than any path in quotes.
int readRunValue()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return -1;
    DWORD type = 0;
    DWORD size = sizeof runText - sizeof(wchar_t); // room to add a null
    const LONG result =
        RegQueryValueExW(key, RUN_VALUE, nullptr, &type, reinterpret_cast<BYTE *>(runText), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return -1;
    // The stored text need not end in a null, or may end in several.
    int length = static_cast<int>(size / sizeof(wchar_t));
    runText[length] = L'\0';
    while (length > 0 && runText[length - 1] == L'\0')
        --length;
    return length;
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

bool deleteRunValue()
{
    HKEY key;
    LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &key);
    if (result == ERROR_SUCCESS) {
        result = RegDeleteValueW(key, RUN_VALUE);
        RegCloseKey(key);
    }
    // No key or no value: already off.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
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

bool startsWithWindows()
{
    if constexpr (BUILD_OFFERS_START_WITH_WINDOWS) {
        const DWORD length = programPath(ownPath, ARRAYSIZE(ownPath));
        int stored = readRunValue();
        if (length == 0 || stored < 0)
            return false;
        const wchar_t *text = runText;
        if (stored >= 2 && text[0] == L'"' && text[stored - 1] == L'"') {
            ++text;
            stored -= 2;
        }
        return CompareStringOrdinal(text, stored, ownPath, static_cast<int>(length), TRUE) ==
               CSTR_EQUAL;
    }
    return false;
}

bool setStartWithWindows(bool on)
{
    if constexpr (BUILD_OFFERS_START_WITH_WINDOWS) {
        if (!on)
            return deleteRunValue();
        // Quoted, so a path with spaces starts as one program.
        runText[0] = L'"';
        const DWORD length = programPath(runText + 1, LONGEST_PATH + 1);
        if (length == 0)
            return false;
        runText[length + 1] = L'"';
        runText[length + 2] = L'\0';
        return writeRunValue(runText, length + 2);
    }
    return false;
}
