#include "keys/key_table.h"

#include "keys/app_instance.h"
#include "keys/texts.h"
#include "keys/typing_choices.h"
#include "res/resource_ids.h"

KeyEntry keyTable[KEY_COUNT];
UINT hoveredKey = NO_KEY;

namespace {

struct KeyDefinition {
    UINT code;
    UINT glyphId;
    KeyGroup group;
};

// In index order, down each column: Esc Bksp Del Enter | 7 4 1 0 | 8 5 2 Space |
// 9 6 3 . | * - Tab Left | / + Up Down | minimize close About Right.
// Digits are the main-row keys ('0' to '9'), the operators the numeric keypad's.
constexpr KeyDefinition KEY_DEFINITIONS[KEY_COUNT] = {
    {VK_ESCAPE, IDB_GLYPH_ESCAPE, GROUP_EDITING},
    {VK_BACK, IDB_GLYPH_BACKSPACE, GROUP_EDITING},
    {VK_DELETE, IDB_GLYPH_DELETE, GROUP_EDITING},
    {VK_RETURN, IDB_GLYPH_ENTER, GROUP_EDITING},
    {'7', IDB_GLYPH_DIGIT0 + 7, GROUP_DIGITS},
    {'4', IDB_GLYPH_DIGIT0 + 4, GROUP_DIGITS},
    {'1', IDB_GLYPH_DIGIT0 + 1, GROUP_DIGITS},
    {'0', IDB_GLYPH_DIGIT0, GROUP_DIGITS},
    {'8', IDB_GLYPH_DIGIT0 + 8, GROUP_DIGITS},
    {'5', IDB_GLYPH_DIGIT0 + 5, GROUP_DIGITS},
    {'2', IDB_GLYPH_DIGIT0 + 2, GROUP_DIGITS},
    {VK_SPACE, IDB_GLYPH_SPACE, GROUP_DIGITS},
    {'9', IDB_GLYPH_DIGIT0 + 9, GROUP_DIGITS},
    {'6', IDB_GLYPH_DIGIT0 + 6, GROUP_DIGITS},
    {'3', IDB_GLYPH_DIGIT0 + 3, GROUP_DIGITS},
    {VK_DECIMAL, IDB_GLYPH_POINT, GROUP_DIGITS},
    {VK_MULTIPLY, IDB_GLYPH_MULTIPLY, GROUP_OPERATORS},
    {VK_SUBTRACT, IDB_GLYPH_SUBTRACT, GROUP_OPERATORS},
    {VK_TAB, IDB_GLYPH_TAB, GROUP_OPERATORS},
    {VK_LEFT, IDB_GLYPH_LEFT, GROUP_ARROWS},
    {VK_DIVIDE, IDB_GLYPH_DIVIDE, GROUP_OPERATORS},
    {VK_ADD, IDB_GLYPH_ADD, GROUP_OPERATORS},
    {VK_UP, IDB_GLYPH_UP, GROUP_ARROWS},
    {VK_DOWN, IDB_GLYPH_DOWN, GROUP_ARROWS},
    {KEYCMD_MINIMIZE, IDB_GLYPH_MINIMIZE, GROUP_COMMANDS},
    {KEYCMD_EXIT, IDB_GLYPH_CLOSE, GROUP_COMMANDS},
    {KEYCMD_ABOUT, IDB_GLYPH_ABOUT, GROUP_COMMANDS},
    {VK_RIGHT, IDB_GLYPH_RIGHT, GROUP_ARROWS},
};

// What a standard keyboard sends for each key that types: its scan code, with
// 0xE0 in the high byte for the keys sent as extended (the arrows, Delete and
// the numeric keypad's divide), as MapVirtualKeyExW's MAPVK_VK_TO_VSC_EX gives
// them. The digits are the main row's, the operators and the point the keypad's.
constexpr struct {
    UINT code;
    WORD scanCode;
} KEY_SCAN_CODES[] = {
    {VK_ESCAPE, 0x01},   {VK_BACK, 0x0E},     {VK_DELETE, 0xE053}, {VK_RETURN, 0x1C},
    {'1', 0x02},         {'2', 0x03},         {'3', 0x04},         {'4', 0x05},
    {'5', 0x06},         {'6', 0x07},         {'7', 0x08},         {'8', 0x09},
    {'9', 0x0A},         {'0', 0x0B},         {VK_SPACE, 0x39},    {VK_DECIMAL, 0x53},
    {VK_MULTIPLY, 0x37}, {VK_SUBTRACT, 0x4A}, {VK_TAB, 0x0F},      {VK_LEFT, 0xE04B},
    {VK_DIVIDE, 0xE035}, {VK_ADD, 0x4E},      {VK_UP, 0xE048},     {VK_DOWN, 0xE050},
    {VK_RIGHT, 0xE04D},
    // The number pad's digits, sent in place of the main row's when chosen.
    {VK_NUMPAD0, 0x52},  {VK_NUMPAD1, 0x4F},  {VK_NUMPAD2, 0x50},  {VK_NUMPAD3, 0x51},
    {VK_NUMPAD4, 0x4B},  {VK_NUMPAD5, 0x4C},  {VK_NUMPAD6, 0x4D},  {VK_NUMPAD7, 0x47},
    {VK_NUMPAD8, 0x48},  {VK_NUMPAD9, 0x49},
};

} // namespace

// What assistive programs call each key, in index order (IDS_KEY_NAME_FIRST on);
// also the key window's text.
const wchar_t *keyName(UINT index)
{
    return index < KEY_COUNT ? loadedText(IDS_KEY_NAME_FIRST + index) : loadedText(0);
}

const wchar_t *keyDescription(UINT index, UINT digits, UINT decimal)
{
    // Only where a choice makes the key send other than its face says.
    static wchar_t numberPad[KEY_COUNT][TEXT_CAPACITY];
    if (index >= KEY_COUNT)
        return nullptr;
    const UINT code = KEY_DEFINITIONS[index].code;
    if (digits == DIGITS_NUMBER_PAD && ((code >= '0' && code <= '9') || code == VK_RETURN)) {
        formatText(numberPad[index], IDS_KEY_NUMBER_PAD, keyName(index));
        return numberPad[index];
    }
    if (code == VK_DECIMAL && decimal == DECIMAL_POINT)
        return loadedText(IDS_KEY_POINT);
    if (code == VK_DECIMAL && decimal == DECIMAL_COMMA)
        return loadedText(IDS_KEY_COMMA);
    return nullptr;
}

int keyLeft(UINT index) { return 25 + 45 * static_cast<int>(index / 4); }

int keyTop(UINT index) { return 40 + 45 * static_cast<int>(index % 4); }

bool isCommandKey(UINT index)
{
    return index < KEY_COUNT && KEY_DEFINITIONS[index].code >= KEYCMD_ABOUT;
}

UINT keyAtPoint(int x, int y)
{
    // Keys of 30 with gaps of 15, from (25, 40): a point in a gap or outside is no key.
    const int column = (x - 25) / 45;
    const int row = (y - 40) / 45;
    if (x < 25 || y < 40 || column >= 7 || row >= 4 || (x - 25) % 45 >= KEY_SIZE ||
        (y - 40) % 45 >= KEY_SIZE)
        return NO_KEY;
    return static_cast<UINT>(column * 4 + row);
}

void initKeyTable()
{
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        KeyEntry &key = keyTable[i];
        key.window = nullptr;
        key.glyph = nullptr;
        key.x = keyLeft(i);
        key.y = keyTop(i);
        key.code = KEY_DEFINITIONS[i].code;
        key.anim = ANIM_IDLE;
        key.animSteps = 0;
        key.glyphId = KEY_DEFINITIONS[i].glyphId;
        key.group = KEY_DEFINITIONS[i].group;
    }
}

int loadKeyGlyphs()
{
    for (KeyEntry &key : keyTable) {
        key.glyph = static_cast<HBITMAP>(
            LoadImageW(appInstance, MAKEINTRESOURCEW(key.glyphId), IMAGE_BITMAP, 0, 0, 0));
        if (!key.glyph)
            return 0;
    }
    return 1;
}

void freeKeyGlyphs()
{
    // Emptied, so that a second destruction pass (a WM_DESTROY sent by another
    // program, then the real one) cannot delete a handle that has been reused.
    for (KeyEntry &key : keyTable) {
        if (key.glyph)
            DeleteObject(key.glyph);
        key.glyph = nullptr;
    }
}

UINT keyIndexFromWindow(HWND window)
{
    // The user-data slot is pointer-sized on 64-bit Windows. Other programs can
    // write it too, so an index out of the table reads as key 0, as an unset slot does.
    LONG_PTR index = GetWindowLongPtrW(window, GWLP_USERDATA);
    return index >= 0 && index < static_cast<LONG_PTR>(KEY_COUNT) ? static_cast<UINT>(index) : 0;
}

WORD keyScanCode(UINT code)
{
    for (const auto &key : KEY_SCAN_CODES) {
        if (key.code == code)
            return key.scanCode;
    }
    return 0;
}
