#include <gtest/gtest.h>

#include "input/keystroke.h"
#include "keys/key_table.h"

namespace {

// Here x and y are the top-left corner of the key's square, and code is the virtual key it types
// or, from 0xFD to 0xFF, a command.
struct ExpectedKey {
    UINT index;
    int x, y;
    UINT code;
    UINT glyphId;
    UINT group;
};

// Indices run down a column before moving right, four keys to a column: x is 25 + 45 * (index / 4)
// and y is 40 + 45 * (index % 4). Key 9 stands in column 2, row 1, which gives 115, 85.
const ExpectedKey EXPECTED_KEYS[KEY_COUNT] = {
    {0, 25, 40, 0x1B, 154, 0},    {1, 25, 85, 0x08, 144, 0},    {2, 25, 130, 0x2E, 148, 0},
    {3, 25, 175, 0x0D, 151, 0},   {4, 70, 40, 0x37, 140, 3},    {5, 70, 85, 0x34, 137, 3},
    {6, 70, 130, 0x31, 134, 3},   {7, 70, 175, 0x30, 133, 3},   {8, 115, 40, 0x38, 141, 3},
    {9, 115, 85, 0x35, 138, 3},   {10, 115, 130, 0x32, 135, 3}, {11, 115, 175, 0x20, 163, 3},
    {12, 160, 40, 0x39, 142, 3},  {13, 160, 85, 0x36, 139, 3},  {14, 160, 130, 0x33, 136, 3},
    {15, 160, 175, 0x6E, 147, 3}, {16, 205, 40, 0x6A, 159, 4},  {17, 205, 85, 0x6D, 158, 4},
    {18, 205, 130, 0x09, 150, 4}, {19, 205, 175, 0x25, 156, 1}, {20, 250, 40, 0x6F, 149, 4},
    {21, 250, 85, 0x6B, 161, 4},  {22, 250, 130, 0x26, 164, 1}, {23, 250, 175, 0x28, 132, 1},
    {24, 295, 40, 0xFF, 146, 2},  {25, 295, 85, 0xFE, 145, 2},  {26, 295, 130, 0xFD, 143, 2},
    {27, 295, 175, 0x27, 162, 1},
};

// The key whose 30 x 30 square holds a client point, or NO_KEY.
UINT keyAt(int x, int y)
{
    // The left and top edges belong to the key, the right and bottom ones do not: a key at 115
    // covers 115 to 144, and 145 is body. Squares 30 wide stand 45 apart and cannot overlap, so
    // the first match is the only one.
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        const KeyEntry &key = keyTable[i];
        if (x >= key.x && x < key.x + KEY_SIZE && y >= key.y && y < key.y + KEY_SIZE)
            return i;
    }
    return NO_KEY;
}

TEST(KeyTable, HoldsEveryKeyOfTheKeypad)
{
    // Leftovers of an earlier keypad in every field, all of which must be set again.
    for (KeyEntry &key : keyTable) {
        // The values set here differ from those expected after initKeyTable, so a field it skipped
        // would fail the comparison: key 0 would keep glyphId 0xEEEE instead of 154.
        key.window = reinterpret_cast<HWND>(0x1234);
        key.glyph = reinterpret_cast<HBITMAP>(0x5678);
        key.x = key.y = -1;
        key.code = key.glyphId = key.group = 0xEEEE;
        key.anim = ANIM_PRESSED;
        key.animSteps = 3;
    }
    initKeyTable();
    for (const ExpectedKey &want : EXPECTED_KEYS) {
        SCOPED_TRACE(testing::Message() << "key " << want.index);
        const KeyEntry &key = keyTable[want.index];
        EXPECT_EQ(key.x, want.x);
        EXPECT_EQ(key.y, want.y);
        EXPECT_EQ(key.code, want.code);
        EXPECT_EQ(key.glyphId, want.glyphId);
        EXPECT_EQ(key.group, want.group);
        EXPECT_EQ(key.anim, ANIM_IDLE);
        EXPECT_EQ(key.animSteps, 0u);
        EXPECT_EQ(key.window, nullptr);
        EXPECT_EQ(key.glyph, nullptr);
    }
}

// Each key's name says what the key does, in the words a user would say it.
TEST(KeyTable, EveryKeyHasItsOwnName)
{
    struct Row {
        UINT index;
        const wchar_t *name;
    } rows[] = {
        {0, L"Escape"},   {1, L"Backspace"}, {2, L"Delete"},    {3, L"Enter"}, {4, L"7"},
        {5, L"4"},        {6, L"1"},         {7, L"0"},         {8, L"8"},     {9, L"5"},
        {10, L"2"},       {11, L"Space"},    {12, L"9"},        {13, L"6"},    {14, L"3"},
        {15, L"Decimal"}, {16, L"Multiply"}, {17, L"Subtract"}, {18, L"Tab"},  {19, L"Left"},
        {20, L"Divide"},  {21, L"Add"},      {22, L"Up"},       {23, L"Down"}, {24, L"Minimize"},
        {25, L"Close"},   {26, L"About"},    {27, L"Right"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << row.index);
        EXPECT_STREQ(keyName(row.index), row.name);
    }
    // Outside the table: no name rather than another key's.
    EXPECT_STREQ(keyName(KEY_COUNT), L"");
    EXPECT_STREQ(keyName(NO_KEY), L"");
}

// Where a choice makes a key send other than its face says, its description
// says what it sends; elsewhere there is none, and the names never change.
TEST(KeyTable, ADescriptionSaysWhatAChoiceMakesAKeySend)
{
    const struct Row {
        UINT index, digits, decimal;
        const wchar_t *description; // null: none
    } rows[] = {
        {4, DIGITS_NUMBER_PAD, DECIMAL_KEY, L"number pad 7"},
        {7, DIGITS_NUMBER_PAD, DECIMAL_POINT, L"number pad 0"},
        {14, DIGITS_NUMBER_PAD, DECIMAL_KEY, L"number pad 3"},
        {3, DIGITS_NUMBER_PAD, DECIMAL_KEY, L"number pad Enter"},
        {15, DIGITS_NUMBER_PAD, DECIMAL_KEY, nullptr},
        {15, DIGITS_MAIN_ROW, DECIMAL_POINT, L"always a point"},
        {15, DIGITS_NUMBER_PAD, DECIMAL_COMMA, L"always a comma"},
        {4, DIGITS_MAIN_ROW, DECIMAL_COMMA, nullptr},
        {3, DIGITS_MAIN_ROW, DECIMAL_KEY, nullptr},
        {21, DIGITS_NUMBER_PAD, DECIMAL_COMMA, nullptr}, // add: the number pad's already
        {11, DIGITS_NUMBER_PAD, DECIMAL_POINT, nullptr},
        {KEY_COUNT, DIGITS_NUMBER_PAD, DECIMAL_POINT, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << row.index << " digits " << row.digits
                                        << " decimal " << row.decimal);
        const wchar_t *description = keyDescription(row.index, row.digits, row.decimal);
        if (row.description)
            EXPECT_STREQ(description, row.description);
        else
            EXPECT_EQ(description, nullptr);
    }
}

TEST(KeyTable, KeysStandInAGridWithBodyBetweenThem)
{
    initKeyTable();
    // The points sit on both sides of an edge where they can: 324,204 is the last pixel of key 27
    // (295 + 29, 175 + 29), and 325 is one past it.
    const struct {
        int x, y;
        UINT key;
    } cases[] = {
        {100, 100, NO_KEY}, // the gap between columns 1 and 2
        {115, 85, 9},       // top-left pixel of the digit 5
        {114, 85, NO_KEY},  {144, 114, 9},      {145, 85, NO_KEY}, {25, 40, 0},
        {324, 204, 27},     {325, 204, NO_KEY}, {10, 10, NO_KEY},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << "," << c.y);
        EXPECT_EQ(keyAt(c.x, c.y), c.key);
    }
}

TEST(KeyTable, DigitsAreMainRowKeysAndCommandsAreNeverTyped)
{
    initKeyTable();
    int digits = 0;
    for (const KeyEntry &key : keyTable) {
        // With numeric keypad codes ruled out, the ten digits counted below can come only from the
        // main-row codes '0' to '9'.
        EXPECT_FALSE(key.code >= VK_NUMPAD0 && key.code <= VK_NUMPAD9);
        if (key.code >= '0' && key.code <= '9')
            ++digits;
    }
    EXPECT_EQ(digits, 10);

    // The three command keys carry the command codes, which lie above every
    // virtual-key code the keypad types; every other key carries a code below them.
    const struct {
        UINT index;
        UINT code;
    } commands[] = {{24, KEYCMD_MINIMIZE}, {25, KEYCMD_EXIT}, {26, KEYCMD_ABOUT}};
    EXPECT_EQ(KEYCMD_ABOUT, 253u);
    EXPECT_EQ(KEYCMD_EXIT, 254u);
    EXPECT_EQ(KEYCMD_MINIMIZE, 255u);
    // Walks the whole table, not just the three commands, so a key not listed above is held to a
    // code below 253. The highest such code in EXPECTED_KEYS is 0x6F.
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "key " << i);
        bool command = false;
        for (const auto &c : commands) {
            if (c.index == i) {
                command = true;
                EXPECT_EQ(keyTable[i].code, c.code);
            }
        }
        if (!command) {
            EXPECT_LT(keyTable[i].code, 253u) << "an ordinary key would be taken for a command";
        }
    }
}

TEST(Keystroke, IsAPressAndAReleaseOfTheVirtualKeyOnly)
{
    INPUT records[2];
    // Fills both records with a non-zero pattern, so a field that fillKeystroke leaves unset fails
    // the checks instead of passing as a lucky zero.
    memset(records, 0xCD, sizeof records);
    // Of 0x1237 only 0x37 may reach wVk, which is the main-row 7.
    fillKeystroke(0x1237, records); // only the low byte is a key
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].type, static_cast<DWORD>(INPUT_KEYBOARD));
        EXPECT_EQ(records[i].ki.wVk, 0x37);
        EXPECT_EQ(records[i].ki.wScan, 0);
        EXPECT_EQ(records[i].ki.time, 0u);
        EXPECT_EQ(records[i].ki.dwExtraInfo, KEYPAD_KEYSTROKE_TAG) << "not tagged as the keypad's own";
    }
    EXPECT_EQ(records[0].ki.dwFlags, 0u);
    // The release must be the second record: sent the other way round, the pair would end with the
    // key held down.
    EXPECT_EQ(records[1].ki.dwFlags, static_cast<DWORD>(KEYEVENTF_KEYUP));
}

} // namespace
