#include <gtest/gtest.h>

#include "keys/keystroke.h"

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
    } rows[] = {
        {"US 1", '1', '1', KEY_CODE, '1'},
        {"German 0", '0', '0', KEY_CODE, '0'},
        {"US 9", '9', '9', KEY_CODE, '9'},
        {"only the low byte is the key", 0x1237, '7', KEY_CODE, '7'},
        {"French 1 wants Shift", '1', SHIFT | '1', CHARACTER, '1'},
        {"French 0 wants Shift", '0', SHIFT | '0', CHARACTER, '0'},
        {"Belgian 5 wants Shift", '5', SHIFT | '5', CHARACTER, '5'},
        {"AltGr on some other key", '3', CTRL_ALT | 'Q', CHARACTER, '3'},
        {"another key with no modifier", '2', 'Q', CHARACTER, '2'},
        {"the numeric keypad's digit", '4', VK_NUMPAD4, CHARACTER, '4'},
        {"no key types it", '8', NO_KEY_FOR_IT, CHARACTER, '8'},
        {"the low byte of a wider code", 0x1236, SHIFT | '6', CHARACTER, '6'},
        // Every other key keeps its code, whatever the layout.
        {"add", VK_ADD, SHIFT | '1', KEY_CODE, VK_ADD},
        {"decimal", VK_DECIMAL, NO_KEY_FOR_IT, KEY_CODE, VK_DECIMAL},
        {"enter", VK_RETURN, SHIFT | '1', KEY_CODE, VK_RETURN},
        {"space", VK_SPACE, 0, KEY_CODE, VK_SPACE},
        {"left arrow", VK_LEFT, NO_KEY_FOR_IT, KEY_CODE, VK_LEFT},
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
                EXPECT_EQ(records[i].ki.wScan, 0);
                EXPECT_EQ(records[i].ki.dwFlags, up);
            } else {
                EXPECT_EQ(records[i].ki.wVk, 0);
                EXPECT_EQ(records[i].ki.wScan, row.value);
                EXPECT_EQ(records[i].ki.dwFlags, up | KEYEVENTF_UNICODE);
            }
            EXPECT_EQ(records[i].ki.time, 0u);
            EXPECT_EQ(records[i].ki.dwExtraInfo, 0u);
        }
    }
}

} // namespace
