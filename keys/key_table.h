// The 28 keys of the keypad: their fixed layout and their run-time state.
#pragma once

#include <windows.h>

constexpr UINT KEY_COUNT = 28;
constexpr UINT NO_KEY = 255;
constexpr int KEY_SIZE = 30;
// The number pad's Enter: VK_RETURN, extended.
constexpr WORD NUMBER_PAD_ENTER_SCAN = 0xE01C;

// Window commands share the code field with virtual-key codes, above all of them.
constexpr UINT KEYCMD_ABOUT = 253;
constexpr UINT KEYCMD_EXIT = 254;
constexpr UINT KEYCMD_MINIMIZE = 255;

enum KeyGroup : UINT {
    GROUP_EDITING = 0,
    GROUP_ARROWS = 1,
    GROUP_COMMANDS = 2,
    GROUP_DIGITS = 3,
    GROUP_OPERATORS = 4,
};
constexpr UINT GROUP_COUNT = 5;

enum KeyAnim : UINT {
    ANIM_IDLE = 0,
    ANIM_HOVERED = 1,
    ANIM_PRESSED = 2,
    ANIM_RELEASED = 3,
};

struct KeyEntry {
    HWND window;
    HBITMAP glyph;
    int x;
    int y;
    UINT code;
    UINT anim; // KeyAnim
    UINT animSteps;
    UINT glyphId;
    UINT group; // KeyGroup
};

extern KeyEntry keyTable[KEY_COUNT];
extern UINT hoveredKey;

// Left and top of the key at index = column * 4 + row, in keypad client pixels.
int keyLeft(UINT index);
int keyTop(UINT index);

// Minimize, close and About: keys that act on the keypad instead of typing.
bool isCommandKey(UINT index);
// The key at the point (x, y) of the keypad's client area at 1x, or NO_KEY.
UINT keyAtPoint(int x, int y);

// The key's name, as screen readers and voice control say it ("7", "Backspace").
const wchar_t *keyName(UINT index);
// What the key sends where the digits and decimal choices make it other than
// its face says ("number pad 7"), for assistive programs; null elsewhere.
const wchar_t *keyDescription(UINT index, UINT digits, UINT decimal);

// The key of a key window: the index its creation stored in the window's user data.
UINT keyIndexFromWindow(HWND window);

// The scan code a standard keyboard sends for the key of this code, with 0xE0 in
// the high byte for an extended key; 0 for a window command or no key of the table.
WORD keyScanCode(UINT code);

void initKeyTable();
int loadKeyGlyphs();
void freeKeyGlyphs();
