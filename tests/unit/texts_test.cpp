#include <gtest/gtest.h>

#include "keys/texts.h"
#include "res/resource_ids.h"

// Texts load by number from the program's own resources; the tests run in
// English (cmake/wine-run.sh).
TEST(Texts, ATextLoadsByItsNumberAndFillsItsPlaceholders)
{
    EXPECT_STREQ(loadedText(IDS_SETTING_TYPING), L"Typing");
    EXPECT_STREQ(loadedText(IDS_KEY_NAME_FIRST + 1), L"Backspace");
    wchar_t text[TEXT_CAPACITY];
    formatText(text, IDS_HOTKEY_IN_USE, loadedText(IDS_HOTKEY_NAME));
    EXPECT_STREQ(text, L"Hotkey Win+Shift+K (in use by another program)");
    formatText(text, IDS_REST_COUNTDOWN, L"OK", 0u, 6u);
    EXPECT_STREQ(text, L"OK 0.6");
    formatText(text, IDS_KEEP_COUNTDOWN, 15u);
    EXPECT_STREQ(text, L"15 s left to keep");
}

// Outside the range the program keeps, or a number with no string: empty,
// never another text.
TEST(Texts, ANumberWithoutATextGivesAnEmptyOne)
{
    for (UINT id : {0u, IDS_TEXT_FIRST - 1u, IDS_TEXT_LAST + 1u, 409u, UINT(IDS_TEXT_LAST)}) {
        SCOPED_TRACE(testing::Message() << "string " << id);
        EXPECT_STREQ(loadedText(id), L"");
        EXPECT_STREQ(loadedText(id), L""); // and still, once asked again
    }
}

// A rest's countdown fills in a box button's whole text: however long what
// fills it, the text ends within the caller's buffer, cut short.
TEST(Texts, AFilledTextNeverRunsPastItsBuffer)
{
    wchar_t filling[200];
    for (wchar_t &c : filling)
        c = L'x';
    filling[199] = 0;
    struct {
        wchar_t text[TEXT_CAPACITY];
        wchar_t after[8];
    } guarded;
    for (wchar_t &c : guarded.after)
        c = L'#';
    formatText(guarded.text, IDS_REST_COUNTDOWN, filling, 0u, 6u);
    EXPECT_EQ(lstrlenW(guarded.text), TEXT_CAPACITY - 1);
    EXPECT_EQ(guarded.text[0], L'x');
    for (wchar_t c : guarded.after)
        EXPECT_EQ(c, L'#');
}
