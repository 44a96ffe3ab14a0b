#include "app/start_with_windows.h"

#include "keys/build_settings.h"

namespace {

// The Run value's text, without the terminating null; false when it is missing
// or is not text.
bool readRunValue(std::wstring &text)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    LONG result = RegQueryValueExW(key, RUN_VALUE, nullptr, &type, nullptr, &size);
    std::wstring data;
    // The value may grow between the two reads: ask again with the new size.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        data.assign(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        result = RegQueryValueExW(key, RUN_VALUE, nullptr, &type,
                                  reinterpret_cast<BYTE *>(data.data()), &size);
        if (result == ERROR_SUCCESS)
            break;
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // The stored text need not end in a null, or may end in several.
    data.resize(size / sizeof(wchar_t));
    while (!data.empty() && data.back() == L'\0')
        data.pop_back();
    text = data;
    return true;
}

bool samePath(const std::wstring &a, const std::wstring &b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool writeRunValue(const std::wstring &text)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const LONG result =
        RegSetValueExW(key, RUN_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), size);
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

std::wstring programPath(DWORD firstSize)
{
    std::wstring path(firstSize ? firstSize : 1, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that does not fit comes back cut to the buffer's length.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() > LONGEST_PATH)
            return {};
        path.resize(path.size() * 2);
    }
}

bool startsWithWindows()
{
    if constexpr (BUILD_OFFERS_START_WITH_WINDOWS) {
        std::wstring text;
        const std::wstring path = programPath();
        if (path.empty() || !readRunValue(text))
            return false;
        if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
            text = text.substr(1, text.size() - 2);
        return samePath(text, path);
    }
    return false;
}

bool setStartWithWindows(bool on)
{
    if constexpr (BUILD_OFFERS_START_WITH_WINDOWS) {
        if (!on)
            return deleteRunValue();
        const std::wstring path = programPath();
        // Quoted, so a path with spaces starts as one program.
        return !path.empty() && writeRunValue(L"\"" + path + L"\"");
    }
    return false;
}
