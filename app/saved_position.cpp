#include "app/saved_position.h"

#include "app/keypad_app.h"

SavedPosition savedPosition;

namespace {

void putLittleEndian(BYTE *out, UINT32 value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<BYTE>(value >> (8 * i));
}

UINT32 getLittleEndian(const BYTE *in)
{
    return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<UINT32>(in[3]) << 24);
}

struct WorkAreaSearch {
    RECT window;
    bool found;
};

BOOL CALLBACK overlapsWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    WorkAreaSearch *search = reinterpret_cast<WorkAreaSearch *>(data);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    RECT common;
    if (GetMonitorInfoW(monitor, &info) && IntersectRect(&common, &search->window, &info.rcWork))
        search->found = true;
    return !search->found;
}

LONG clampedSum(int a, int b)
{
    long long sum = static_cast<long long>(a) + b;
    return sum > MAXLONG ? MAXLONG : static_cast<LONG>(sum);
}

} // namespace

void encodePosition(const SavedPosition &position, BYTE (&bytes)[POSITION_BYTES])
{
    putLittleEndian(bytes, static_cast<UINT32>(position.left) ^ POSITION_MASK_LEFT);
    putLittleEndian(bytes + 4, static_cast<UINT32>(position.top) ^ POSITION_MASK_TOP);
}

SavedPosition decodePosition(const BYTE *bytes, DWORD length)
{
    BYTE stored[POSITION_BYTES] = {};
    for (DWORD i = 0; i < length && i < POSITION_BYTES; ++i)
        stored[i] = bytes[i];
    SavedPosition position;
    position.left = static_cast<INT32>(getLittleEndian(stored) ^ POSITION_MASK_LEFT);
    position.top = static_cast<INT32>(getLittleEndian(stored + 4) ^ POSITION_MASK_TOP);
    return position;
}

int loadSavedPosition()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    BYTE stored[POSITION_BYTES] = {};
    DWORD length = sizeof stored;
    // The type is not asked for; a longer value fails with ERROR_MORE_DATA.
    LONG result = RegQueryValueExW(key, POSITION_VALUE, nullptr, nullptr, stored, &length);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return 0;
    savedPosition = decodePosition(stored, length);
    return 1;
}

int storeSavedPosition()
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    BYTE stored[POSITION_BYTES];
    encodePosition(savedPosition, stored);
    LONG result = RegSetValueExW(key, POSITION_VALUE, 0, REG_BINARY, stored, sizeof stored);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

bool isOnSomeWorkArea(int left, int top)
{
    // Stored values can be anything, so the far edges must not overflow.
    WorkAreaSearch search = {
        {left, top, clampedSum(left, KEYPAD_WIDTH), clampedSum(top, KEYPAD_HEIGHT)}, false};
    EnumDisplayMonitors(nullptr, nullptr, overlapsWorkArea, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
