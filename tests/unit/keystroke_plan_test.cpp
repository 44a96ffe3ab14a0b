#include <gtest/gtest.h>

#include "input/keystroke.h"
#include "keys/key_table.h"

namespace {

constexpr SHORT SHIFT = 0x100;
constexpr SHORT CTRL_ALT = 0x600; // AltGr
constexpr SHORT NO_KEY_FOR_IT = -1;

// What planKeystroke is expected to give: the key itself, or the character.
enum Sent { KEY_CODE, CHARACTER };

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
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "press" : "release");
            const DWORD up = i == 0 ? 0 : KEYEVENTF_KEYUP;
            EXPECT_EQ(records[i].type, static_cast<DWORD>(INPUT_KEYBOARD));
            if (row.sent == KEY_CODE) {
                EXPECT_EQ(records[i].ki.wVk, row.value);
                EXPECT_EQ(records[i].ki.wScan, row.scan);
                EXPECT_EQ(records[i].ki.dwFlags, up | row.extended);
            } else {
                EXPECT_EQ(records[i].ki.wVk, 0);
                EXPECT_EQ(records[i].ki.wScan, row.value);
                EXPECT_EQ(records[i].ki.dwFlags, up | KEYEVENTF_UNICODE);
            }
            EXPECT_EQ(records[i].ki.time, 0u);
            EXPECT_EQ(records[i].ki.dwExtraInfo, KEYPAD_KEYSTROKE_TAG) << "not tagged as the keypad's own";
        }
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
