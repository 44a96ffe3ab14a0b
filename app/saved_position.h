// The keypad's position between runs: one 8-byte binary registry value.
#pragma once

#include <windows.h>

struct SavedPosition {
    INT32 left;
    INT32 top;
};

constexpr UINT32 POSITION_MASK_LEFT = 0x5A3C96E1;
constexpr UINT32 POSITION_MASK_TOP = 0xC3A5695A;
constexpr UINT POSITION_BYTES = 8;
constexpr const wchar_t *POSITION_KEY = L"Software\\Velicor\\Keys";
constexpr const wchar_t *POSITION_VALUE = L"Param";

extern SavedPosition savedPosition;

// The stored form: each field XOR its mask, little-endian. A short value fills
// only the leading bytes; the rest read as zero.
void encodePosition(const SavedPosition &position, BYTE (&bytes)[POSITION_BYTES]);
SavedPosition decodePosition(const BYTE *bytes, DWORD length);

int loadSavedPosition();
int storeSavedPosition();

// One value under the keypad's key, read into data (length in, length out);
// false when the key or the value cannot be read, or the value is longer.
bool readKeypadValue(const wchar_t *name, DWORD *type, BYTE *data, DWORD &length);
// Creates the key when needed; 1 when the value was written.
int writeKeypadValue(const wchar_t *name, DWORD type, const BYTE *data, DWORD size);

// The least part of the keypad, each way, that must lie on one work area for a
// stored position to be used: enough to see it and to grab its body.
constexpr int REACHABLE_PART = 60;

// True when a keypad at (left, top), shown at the given scale, has at least
// REACHABLE_PART x REACHABLE_PART pixels on the given work area. Any stored
// value is safe: nothing overflows.
bool isReachableOn(int left, int top, const RECT &workArea, UINT scale = 1);
// The same, asked of every monitor's work area.
bool isReachable(int left, int top, UINT scale = 1);
