/*
 * Keeps the keypad's corner in the registry as masked bytes, and tells whether a given corner
 * leaves enough of the keypad on a work area. Loading goes through readKeypadValue and
 * decodePosition into savedPosition; storing goes back through encodePosition and
 * writeKeypadValue. The two registry helpers open and close the key within each call, and the
 * settings store their own values through them. Loading accepts whatever corner it decodes:
 * isReachable is a separate question for the caller.
 */
#include "app/saved_position.h"

#include "keys/keypad_geometry.h"
#include "render/screen_scale.h"

SavedPosition savedPosition;

namespace {

// The lowest byte goes first: 0x12345678 is written as 78 56 34 12.
void putLittleEndian(BYTE *out, UINT32 value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<BYTE>(value >> (8 * i));
}

UINT32 getLittleEndian(const BYTE *in)
{
    // A byte is promoted to a signed int before its shift; the cast keeps a top byte of 0x80 or
    // more out of the sign bit.
    return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<UINT32>(in[3]) << 24);
}

// Carries the question into the monitor callback and the answer out, through its one LPARAM.
struct ReachSearch {
    int left;
    int top;
    UINT scale;
    bool found;
};

BOOL CALLBACK findReachableWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    ReachSearch *search = reinterpret_cast<ReachSearch *>(data);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info) &&
        isReachableOn(search->left, search->top, info.rcWork, search->scale))
        search->found = true;
    // FALSE ends the enumeration, so the first monitor that shows enough of the keypad settles it.
    return !search->found;
}

// Length of the overlap of [start, start + length) with [low, high), in 64 bits
// so that stored values at the ends of the int range cannot wrap.
long long overlap(int start, int length, LONG low, LONG high)
{
    // The result is zero or negative when the ranges do not meet. For start -40, length 100 and a
    // work area from 0 to 1920, it runs from 0 to 60: 60 pixels, just enough for REACHABLE_PART.
    const long long from = start > low ? start : low;
    const long long end = static_cast<long long>(start) + length;
    const long long to = end < high ? end : high;
    return to - from;
}

} // namespace

// One value under the keypad's key, read into data (length in, length out);
// false when the key or the value cannot be read, or the value is longer.
bool readKeypadValue(const wchar_t *name, DWORD *type, BYTE *data, DWORD &length)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // A longer value fails with ERROR_MORE_DATA.
    const LONG result = RegQueryValueExW(key, name, nullptr, type, data, &length);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

int writeKeypadValue(const wchar_t *name, DWORD type, const BYTE *data, DWORD size)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    const LONG result = RegSetValueExW(key, name, 0, type, data, size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 1 : 0;
}

void encodePosition(const SavedPosition &position, BYTE (&bytes)[POSITION_BYTES])
{
    putLittleEndian(bytes, static_cast<UINT32>(position.left) ^ POSITION_MASK_LEFT);
    putLittleEndian(bytes + 4, static_cast<UINT32>(position.top) ^ POSITION_MASK_TOP);
}

SavedPosition decodePosition(const BYTE *bytes, DWORD length)
{
    BYTE stored[POSITION_BYTES] = {};
    // Missing bytes stay zero but are still unmasked below, so a value of four bytes gives a top
    // equal to POSITION_MASK_TOP, not 0.
    for (DWORD i = 0; i < length && i < POSITION_BYTES; ++i)
        stored[i] = bytes[i];
    SavedPosition position;
    position.left = static_cast<INT32>(getLittleEndian(stored) ^ POSITION_MASK_LEFT);
    position.top = static_cast<INT32>(getLittleEndian(stored + 4) ^ POSITION_MASK_TOP);
    return position;
}

int loadSavedPosition()
{
    BYTE stored[POSITION_BYTES] = {};
    DWORD length = sizeof stored;
    // The type is not asked for.
    if (!readKeypadValue(POSITION_VALUE, nullptr, stored, length))
        return 0;
    // Reached only after a successful read; a failed one leaves savedPosition as it was.
    savedPosition = decodePosition(stored, length);
    return 1;
}

int storeSavedPosition()
{
    BYTE stored[POSITION_BYTES];
    encodePosition(savedPosition, stored);
    return writeKeypadValue(POSITION_VALUE, REG_BINARY, stored, sizeof stored);
}

bool isReachableOn(int left, int top, const RECT &workArea, UINT scale)
{
    const int k = static_cast<int>(scale);
    return overlap(left, KEYPAD_WIDTH * k, workArea.left, workArea.right) >= REACHABLE_PART &&
           overlap(top, KEYPAD_HEIGHT * k, workArea.top, workArea.bottom) >= REACHABLE_PART;
}

bool isReachable(int left, int top, UINT scale)
{
    ReachSearch search = {left, top, scale, false};
    EnumDisplayMonitors(nullptr, nullptr, findReachableWorkArea, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
