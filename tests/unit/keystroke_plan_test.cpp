#include <gtest/gtest.h>

#include "input/keystroke.h"
#include "keys/key_table.h"

namespace {

constexpr SHORT SHIFT = 0x100;
constexpr SHORT CTRL_ALT = 0x600; // AltGr
constexpr SHORT NO_KEY_FOR_IT = -1;

// What planKeystroke is expected to give: the key itself, or the character.
enum Sent { KEY_CODE, CHARACTER };

// A press and a release, tagged as the keypad's: of the key value with its scan
// code and extended flag, or of the character value.
void expectSent(const INPUT (&records)[2], Sent sent, WORD value, WORD scan, DWORD extended)
{
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "press" : "release");
        const DWORD up = i == 0 ? 0 : KEYEVENTF_KEYUP;
        EXPECT_EQ(records[i].type, static_cast<DWORD>(INPUT_KEYBOARD));
        if (sent == KEY_CODE) {
            EXPECT_EQ(records[i].ki.wVk, value);
            EXPECT_EQ(records[i].ki.wScan, scan);
            EXPECT_EQ(records[i].ki.dwFlags, up | extended);
        } else {
            EXPECT_EQ(records[i].ki.wVk, 0);
            EXPECT_EQ(records[i].ki.wScan, value);
            EXPECT_EQ(records[i].ki.dwFlags, up | KEYEVENTF_UNICODE);
        }
        EXPECT_EQ(records[i].ki.time, 0u);
        EXPECT_EQ(records[i].ki.dwExtraInfo, KEYPAD_KEYSTROKE_TAG)
            << "not tagged as the keypad's own";
    }
}

TEST(KeystrokePlan, DigitsTypeTheirKeyWhereThePlainKeyGivesTheDigitAndACharacterElsewhere)
{
    const struct Row {
        const char *name;
        UINT code;
        SHORT digitScan; // VkKeyScanExW's answer on the receiving layout
        Sent sent;
        WORD value; // the key code or the character
        WORD scan;  // with the key code: the keyboard's scan code
        DWORD extended;
    } rows[] = {
        {"US 1", '1', '1', KEY_CODE, '1', 0x02, 0},
        {"German 0", '0', '0', KEY_CODE, '0', 0x0B, 0},
        {"US 9", '9', '9', KEY_CODE, '9', 0x0A, 0},
        {"only the low byte is the key", 0x1237, '7', KEY_CODE, '7', 0x08, 0},
        {"French 1 wants Shift", '1', SHIFT | '1', CHARACTER, '1', 0, 0},
        {"French 0 wants Shift", '0', SHIFT | '0', CHARACTER, '0', 0, 0},
        {"Belgian 5 wants Shift", '5', SHIFT | '5', CHARACTER, '5', 0, 0},
        {"AltGr on some other key", '3', CTRL_ALT | 'Q', CHARACTER, '3', 0, 0},
        {"another key with no modifier", '2', 'Q', CHARACTER, '2', 0, 0},
        {"the numeric keypad's digit", '4', VK_NUMPAD4, CHARACTER, '4', 0, 0},
        {"no key types it", '8', NO_KEY_FOR_IT, CHARACTER, '8', 0, 0},
        {"the low byte of a wider code", 0x1236, SHIFT | '6', CHARACTER, '6', 0, 0},
        // Every other key keeps its code, whatever the layout.
        {"add", VK_ADD, SHIFT | '1', KEY_CODE, VK_ADD, 0x4E, 0},
        {"decimal", VK_DECIMAL, NO_KEY_FOR_IT, KEY_CODE, VK_DECIMAL, 0x53, 0},
        {"enter", VK_RETURN, SHIFT | '1', KEY_CODE, VK_RETURN, 0x1C, 0},
        {"space", VK_SPACE, 0, KEY_CODE, VK_SPACE, 0x39, 0},
        {"left arrow", VK_LEFT, NO_KEY_FOR_IT, KEY_CODE, VK_LEFT, 0x4B, KEYEVENTF_EXTENDEDKEY},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        INPUT records[2];
        memset(records, 0xCD, sizeof records);
        planKeystroke(row.code, row.digitScan, records);
        expectSent(records, row.sent, row.value, row.scan, row.extended);
    }
}

// The two records of every key of the keypad, as a standard keyboard would
// send the key (on a layout where the main-row keys type the digits), and a
// digit sent as a character where they do not.
TEST(KeystrokePlan, EveryKeyGoesWithItsKeyboardScanCode)
{
    constexpr DWORD EXT = KEYEVENTF_EXTENDEDKEY;
    const struct Row {
        const char *name;
        UINT index; // in the key table
        SHORT digitScan;
        WORD vk, scan;
        DWORD flags; // of the press; the release adds KEYEVENTF_KEYUP
    } rows[] = {
        {"Escape", 0, 0, VK_ESCAPE, 0x01, 0},
        {"Backspace", 1, 0, VK_BACK, 0x0E, 0},
        {"Delete", 2, 0, VK_DELETE, 0x53, EXT},
        {"Enter", 3, 0, VK_RETURN, 0x1C, 0},
        {"7", 4, '7', '7', 0x08, 0},
        {"4", 5, '4', '4', 0x05, 0},
        {"1", 6, '1', '1', 0x02, 0},
        {"0", 7, '0', '0', 0x0B, 0},
        {"8", 8, '8', '8', 0x09, 0},
        {"5", 9, '5', '5', 0x06, 0},
        {"2", 10, '2', '2', 0x03, 0},
        {"Space", 11, 0, VK_SPACE, 0x39, 0},
        {"9", 12, '9', '9', 0x0A, 0},
        {"6", 13, '6', '6', 0x07, 0},
        {"3", 14, '3', '3', 0x04, 0},
        {"decimal point", 15, 0, VK_DECIMAL, 0x53, 0},
        {"multiply", 16, 0, VK_MULTIPLY, 0x37, 0},
        {"subtract", 17, 0, VK_SUBTRACT, 0x4A, 0},
        {"Tab", 18, 0, VK_TAB, 0x0F, 0},
        {"Left", 19, 0, VK_LEFT, 0x4B, EXT},
        {"divide", 20, 0, VK_DIVIDE, 0x35, EXT},
        {"add", 21, 0, VK_ADD, 0x4E, 0},
        {"Up", 22, 0, VK_UP, 0x48, EXT},
        {"Down", 23, 0, VK_DOWN, 0x50, EXT},
        {"Right", 27, 0, VK_RIGHT, 0x4D, EXT},
        // AZERTY: the key would type '&', so the digit goes as the character.
        {"French 7", 4, SHIFT | '7', 0, '7', KEYEVENTF_UNICODE},
        {"French 0", 7, SHIFT | '0', 0, '0', KEYEVENTF_UNICODE},
    };
    initKeyTable();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        INPUT records[2];
        memset(records, 0xCD, sizeof records);
        planKeystroke(keyTable[row.index].code, row.digitScan, records);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "press" : "release");
            EXPECT_EQ(records[i].type, static_cast<DWORD>(INPUT_KEYBOARD));
            EXPECT_EQ(records[i].ki.wVk, row.vk);
            EXPECT_EQ(records[i].ki.wScan, row.scan);
            EXPECT_EQ(records[i].ki.dwFlags, row.flags | (i == 0 ? 0 : KEYEVENTF_KEYUP));
            EXPECT_EQ(records[i].ki.time, 0u);
            EXPECT_EQ(records[i].ki.dwExtraInfo, KEYPAD_KEYSTROKE_TAG) << "not tagged as the keypad's own";
        }
    }
}

// With the number pad's keys chosen, the ten digits are VK_NUMPAD0 to 9 with
// the number pad's scan codes and Enter is the number pad's, extended, whatever
// the layout answers: no character to fall back on. Every other key sends what
// it sends with the main row's digits.
TEST(KeystrokePlan, NumberPadKeysAreTheDigitsAndEnterOfTheNumberPadOnEveryLayout)
{
    constexpr DWORD EXT = KEYEVENTF_EXTENDEDKEY;
    const struct Row {
        const char *name;
        UINT index; // in the key table
        WORD vk, scan;
        DWORD flags;
    } rows[] = {
        {"0", 7, VK_NUMPAD0, 0x52, 0},      {"1", 6, VK_NUMPAD1, 0x4F, 0},
        {"2", 10, VK_NUMPAD2, 0x50, 0},     {"3", 14, VK_NUMPAD3, 0x51, 0},
        {"4", 5, VK_NUMPAD4, 0x4B, 0},      {"5", 9, VK_NUMPAD5, 0x4C, 0},
        {"6", 13, VK_NUMPAD6, 0x4D, 0},     {"7", 4, VK_NUMPAD7, 0x47, 0},
        {"8", 8, VK_NUMPAD8, 0x48, 0},      {"9", 12, VK_NUMPAD9, 0x49, 0},
        {"Enter", 3, VK_RETURN, 0x1C, EXT},
    };
    initKeyTable();
    bool changed[KEY_COUNT] = {};
    for (const Row &row : rows) {
        changed[row.index] = true;
        const UINT code = keyTable[row.index].code;
        // US, AZERTY (the key wants Shift), no key for the digit at all.
        for (const SHORT layoutScan : {SHORT(code), SHORT(SHIFT | code), NO_KEY_FOR_IT}) {
            SCOPED_TRACE(testing::Message()
                         << row.name << ", layout answers 0x" << std::hex << layoutScan);
            INPUT records[2];
            memset(records, 0xCD, sizeof records);
            planKeystroke(code, layoutScan, records, DIGITS_NUMBER_PAD);
            expectSent(records, KEY_CODE, row.vk, row.scan, row.flags);
        }
    }
    for (UINT index = 0; index < KEY_COUNT; ++index) {
        if (changed[index] || isCommandKey(index))
            continue;
        SCOPED_TRACE(keyName(index));
        INPUT mainRow[2], numberPad[2];
        planKeystroke(keyTable[index].code, 0, mainRow, DIGITS_MAIN_ROW);
        planKeystroke(keyTable[index].code, 0, numberPad, DIGITS_NUMBER_PAD);
        EXPECT_EQ(memcmp(mainRow, numberPad, sizeof mainRow), 0);
    }
}

// A point or a comma of the user's choice goes as the layout's own key for it
// where that key needs no modifier, as a keyboard types it; elsewhere as the
// character. The decimal key's own choice sends the number pad's decimal key.
TEST(KeystrokePlan, APointOrACommaIsTheLayoutsUnmodifiedKeyOrTheCharacter)
{
    constexpr WORD OEM_PERIOD = VK_OEM_PERIOD, OEM_COMMA = VK_OEM_COMMA;
    const struct Row {
        const char *name;
        UINT decimal, digits;
        SHORT layoutScan;    // VkKeyScanExW of the point or comma
        WORD layoutScanCode; // MAPVK_VK_TO_VSC_EX of that key
        Sent sent;
        WORD value; // the key code or the character
        WORD scan;
        DWORD extended;
    } rows[] = {
        {"US, a point", DECIMAL_POINT, DIGITS_MAIN_ROW, OEM_PERIOD, 0x34, KEY_CODE, OEM_PERIOD,
         0x34, 0},
        {"US, a comma", DECIMAL_COMMA, DIGITS_MAIN_ROW, OEM_COMMA, 0x33, KEY_CODE, OEM_COMMA, 0x33,
         0},
        {"German, a point", DECIMAL_POINT, DIGITS_NUMBER_PAD, OEM_PERIOD, 0x34, KEY_CODE,
         OEM_PERIOD, 0x34, 0},
        {"French, a comma", DECIMAL_COMMA, DIGITS_MAIN_ROW, OEM_COMMA, 0x32, KEY_CODE, OEM_COMMA,
         0x32, 0},
        {"French, a point wants Shift", DECIMAL_POINT, DIGITS_MAIN_ROW, SHORT(SHIFT | 0xBE), 0x33,
         CHARACTER, '.', 0, 0},
        {"a comma behind AltGr", DECIMAL_COMMA, DIGITS_NUMBER_PAD, SHORT(CTRL_ALT | 0xBC), 0x33,
         CHARACTER, ',', 0, 0},
        {"no key for a point", DECIMAL_POINT, DIGITS_MAIN_ROW, NO_KEY_FOR_IT, 0, CHARACTER, '.', 0,
         0},
        {"the layout's key is extended", DECIMAL_COMMA, DIGITS_MAIN_ROW, VK_DECIMAL, 0xE053,
         KEY_CODE, VK_DECIMAL, 0x53, KEYEVENTF_EXTENDEDKEY},
        {"the decimal key", DECIMAL_KEY, DIGITS_MAIN_ROW, NO_KEY_FOR_IT, 0, KEY_CODE, VK_DECIMAL,
         0x53, 0},
        {"the decimal key, number pad digits", DECIMAL_KEY, DIGITS_NUMBER_PAD, OEM_COMMA, 0x33,
         KEY_CODE, VK_DECIMAL, 0x53, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        INPUT records[2];
        memset(records, 0xCD, sizeof records);
        planKeystroke(VK_DECIMAL, row.layoutScan, records, row.digits, row.decimal,
                      row.layoutScanCode);
        expectSent(records, row.sent, row.value, row.scan, row.extended);
    }
}

// Which character the layout is asked about: a main-row digit's, or the
// chosen point or comma; none for a key that goes as itself.
TEST(KeystrokePlan, TheLayoutIsAskedOnlyAboutTheCharacterAKeyMayHaveToType)
{
    const struct Row {
        UINT code, digits, decimal;
        WCHAR character;
    } rows[] = {
        {'7', DIGITS_MAIN_ROW, DECIMAL_KEY, L'7'},
        {'0', DIGITS_MAIN_ROW, DECIMAL_COMMA, L'0'},
        {'7', DIGITS_NUMBER_PAD, DECIMAL_KEY, 0},
        {VK_DECIMAL, DIGITS_MAIN_ROW, DECIMAL_KEY, 0},
        {VK_DECIMAL, DIGITS_NUMBER_PAD, DECIMAL_POINT, L'.'},
        {VK_DECIMAL, DIGITS_MAIN_ROW, DECIMAL_COMMA, L','},
        {VK_DECIMAL, DIGITS_MAIN_ROW, 7, 0}, // no such choice: the decimal key
        {VK_RETURN, DIGITS_NUMBER_PAD, DECIMAL_POINT, 0},
        {VK_ADD, DIGITS_MAIN_ROW, DECIMAL_COMMA, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << row.code << " digits "
                                        << row.digits << " decimal " << row.decimal);
        EXPECT_EQ(keystrokeCharacter(row.code, row.digits, row.decimal), row.character);
    }
}

// The wait for the target: short sleeps until it is in front or 100 ms have
// gone, and no spinning on a wait that fails.
TEST(TargetWait, SleepsInSlicesUntilTheTargetIsInFrontTheTimeIsUpOrTheWaitFails)
{
    const struct Row {
        const char *name;
        bool inFront;
        DWORD waited;
        DWORD lastResult;
        DWORD slice;
    } rows[] = {
        {"first look, behind", false, 0, WAIT_TIMEOUT, 5},
        {"a sent message came", false, 40, WAIT_OBJECT_0, 5},
        {"near the end", false, 97, WAIT_TIMEOUT, 3},
        {"last millisecond", false, 99, WAIT_TIMEOUT, 1},
        {"time is up", false, 100, WAIT_TIMEOUT, 0},
        {"long past", false, 5000, WAIT_OBJECT_0, 0},
        {"in front at once", true, 0, WAIT_TIMEOUT, 0},
        {"in front later", true, 30, WAIT_OBJECT_0, 0},
        {"the wait failed", false, 10, WAIT_FAILED, 0},
        {"the wait failed at once", false, 0, WAIT_FAILED, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(targetWaitSlice(row.inFront, row.waited, row.lastResult), row.slice);
    }
}

} // namespace
